/*
 * Parses a Standard MIDI File held in memory. ChunkWalk steps through the chunks and checks each
 * declared length against the bytes left. parseSmf reads the header chunk first, then hands each
 * MTrk chunk to a TrackReader until the announced number of tracks is read. A TrackReader adds its
 * channel messages as a new entry of content.tracks and appends tempo changes to content.tempos,
 * keeping a running tick and a running status as it goes. Each malformed case throws
 * SmfFormatError naming the track and the file byte where the failing event starts.
 */
#include "host/midi/smf_reader.h"

#include <cstdio>
#include <string>

namespace kestrune {

namespace {

constexpr size_t kChunkHeaderSize = 8;  // four-character type, 32-bit big-endian length
constexpr size_t kHeaderDataSize = 6;   // type, track count, division
constexpr size_t kLongestNumber = 4;    // bytes of a variable-length number
constexpr unsigned char kMeta = 0xFF;
constexpr unsigned char kSysEx = 0xF0;
constexpr unsigned char kSysExContinued = 0xF7;
constexpr unsigned char kEndOfTrack = 0x2F;
constexpr unsigned char kSetTempo = 0x51;
constexpr size_t kTempoBytes = 3;

// Folds the bytes high byte first: 0x07 0xA1 0x20 gives 500000.
uint32_t bigEndian(std::string_view bytes) {
    uint32_t value = 0;
    for (const char byte : bytes) {
        value = value << 8 | static_cast<unsigned char>(byte);
    }
    return value;
}

std::string hexByte(unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

// Data bytes that follow a channel status: one for program change and channel pressure.
size_t dataBytesOf(unsigned char status) {
    const unsigned char kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// Reads the events of one track chunk, from its first byte to its end-of-track event.
class TrackReader {
public:
    // `data` is the chunk's content, which starts at byte `offset` of the file; tracks count
    // from 1.
    TrackReader(std::string_view data_, size_t offset, int number, SmfContent& into)
        : data(data_), fileOffset(offset), trackNumber(number), content(into) {}

    void read() {
        std::vector<SmfMessage>& messages = content.tracks.emplace_back();
        constexpr const char* kNoEnd = "a track ends without its end-of-track event";
        while (true) {
            eventStart = at;
            // This is checked before each delta time, so a track whose data stops between events
            // reports the missing end-of-track event.
            if (at >= data.size()) {
                fail(kNoEnd);
            }
            tick += number(kNoEnd);
            // event() reads data[at] without a bounds check, and this test keeps that read in
            // range. eventStart moves past the delta time so the error points at the missing
            // status.
            if (at >= data.size()) {
                eventStart = at;
                fail(kNoEnd);
            }
            if (!event(messages)) {
                return;
            }
        }
    }

private:
    // The problem at the start of the event being read (its time, or its status).
    [[noreturn]] void fail(const std::string& problem) const {
        throw SmfFormatError("track " + std::to_string(trackNumber) + ", byte " +
                             std::to_string(fileOffset + eventStart) + ": " + problem);
    }

    // A variable-length number: seven bits a byte, at most four bytes.
    uint32_t number(const char* whenCut) {
        uint32_t value = 0;
        // A number has at most four bytes of seven bits each, so the value stays within 28 bits:
        // 0x81 0x00 reads as 128.
        for (size_t i = 0; i < kLongestNumber; ++i) {
            if (at >= data.size()) {
                fail(whenCut);
            }
            const auto byte = static_cast<unsigned char>(data[at++]);
            value = value << 7 | (byte & 0x7Fu);
            if ((byte & 0x80) == 0) {
                return value;
            }
        }
        fail("a number longer than four bytes");
    }

    std::string_view take(size_t count) {
        // The count is compared against the bytes left rather than computing at + count, because
        // at never passes data.size().
        if (count > data.size() - at) {
            fail("an event runs past the end of its track");
        }
        const std::string_view taken = data.substr(at, count);
        at += count;
        return taken;
    }

    // One event after its time; false when it ends the track.
    bool event(std::vector<SmfMessage>& messages) {
        eventStart = at;
        auto status = static_cast<unsigned char>(data[at]);
        // A byte below 0x80 here means running status: the byte stays in place and is read as the
        // first data byte under the repeated status.
        if (status & 0x80) {
            ++at;
        } else if (runningStatus != 0) {
            status = runningStatus;
        } else {
            fail("a data byte (" + hexByte(status) + ") with no status byte before it");
        }
        if (status == kMeta) {
            return metaEvent();
        }
        if (status == kSysEx || status == kSysExContinued) {
            // System-exclusive data is skipped: a length, then that many bytes.
            take(number("an event runs past the end of its track"));
            return true;
        }
        // Only statuses from 0xF1 to 0xFE other than 0xF7 reach this check.
        if (status > kSysEx) {
            fail("status byte " + hexByte(status) + ", which a MIDI file cannot hold");
        }
        // Only channel statuses set running status; meta and system-exclusive events leave it as
        // it was.
        runningStatus = status;
        // The third byte stays 0 for a message with one data byte.
        MidiMessage message{{status, 0, 0}};
        const std::string_view bytes = take(dataBytesOf(status));
        for (size_t i = 0; i < bytes.size(); ++i) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            if (byte & 0x80) {
                fail("a data byte of " + hexByte(byte) + " (data bytes are 0x00..0x7F)");
            }
            message.bytes[i + 1] = byte;
        }
        messages.push_back({tick, message});
        return true;
    }

    bool metaEvent() {
        const auto type = static_cast<unsigned char>(take(1)[0]);
        // The meta event's type and its declared data both go through take(), so a meta event cut
        // short by the chunk's end fails here.
        const std::string_view bytes = take(number("an event runs past the end of its track"));
        if (type == kSetTempo) {
            if (bytes.size() != kTempoBytes) {
                fail("a tempo event of " + std::to_string(bytes.size()) + " bytes (3 expected)");
            }
            content.tempos.push_back({tick, bigEndian(bytes)});
        }
        // The end-of-track event's data is consumed like any other, and whatever follows it in the
        // chunk is ignored.
        return type != kEndOfTrack;
    }

    std::string_view data;
    size_t fileOffset;
    int trackNumber;
    SmfContent& content;
    size_t at = 0;
    size_t eventStart = 0;
    uint64_t tick = 0;
    unsigned char runningStatus = 0;
};

struct Chunk {
    std::string_view type;
    std::string_view data;
    size_t offset = 0;  // of the data in the file
};

// The file's chunks one after the other; a few bytes too short for a chunk header end it.
class ChunkWalk {
public:
    explicit ChunkWalk(std::string_view bytes) : file(bytes) {}

    bool next(Chunk& chunk) {
        // at never passes the file's size, so the subtraction cannot wrap. Fewer than eight bytes
        // left end the walk without an error.
        if (file.size() - at < kChunkHeaderSize) {
            return false;
        }
        const uint32_t length = bigEndian(file.substr(at + 4, 4));
        const size_t dataOffset = at + kChunkHeaderSize;
        // For example, at 0 with a declared length of 6 in a 20-byte file, dataOffset is 8 and 6
        // fits in the 12 bytes left. at becomes 14, and the next call finds 6 bytes, too few for a
        // header, and stops.
        if (length > file.size() - dataOffset) {
            throw SmfFormatError("byte " + std::to_string(at) + ": a chunk of " +
                                 std::to_string(length) + " bytes runs past the end of the file");
        }
        chunk = {file.substr(at, 4), file.substr(dataOffset, length), dataOffset};
        at = dataOffset + length;
        return true;
    }

private:
    std::string_view file;
    size_t at = 0;
};

}  // namespace

bool startsLikeSmf(std::string_view bytes) { return bytes.substr(0, 4) == "MThd"; }

SmfContent parseSmf(std::string_view bytes) {
    ChunkWalk chunks(bytes);
    Chunk header;
    // next() returns false only when fewer than eight bytes exist. A header whose length runs past
    // the end throws from next() instead.
    if (!startsLikeSmf(bytes) || !chunks.next(header)) {
        throw SmfFormatError("no whole header chunk at the start");
    }
    // Header data longer than six bytes is accepted, and the extra bytes are ignored.
    if (header.data.size() < kHeaderDataSize) {
        throw SmfFormatError("a header chunk of " + std::to_string(header.data.size()) +
                             " bytes (6 expected)");
    }
    SmfContent content;
    content.type = static_cast<int>(bigEndian(header.data.substr(0, 2)));
    const uint32_t trackCount = bigEndian(header.data.substr(2, 2));
    content.division = static_cast<uint16_t>(bigEndian(header.data.substr(4, 2)));
    Chunk chunk;
    // The loop stops once the announced number of tracks is read, so later chunks are never
    // examined, and a track count of 0 reads none.
    while (content.tracks.size() < trackCount && chunks.next(chunk)) {
        if (chunk.type == "MTrk") {
            // Tracks are numbered by their position among MTrk chunks, from 1, for use in error
            // messages.
            TrackReader(chunk.data, chunk.offset, static_cast<int>(content.tracks.size()) + 1,
                        content)
                .read();
        }
    }
    if (content.tracks.size() < trackCount) {
        throw SmfFormatError("the header announces " + std::to_string(trackCount) +
                             " track(s), the file holds " + std::to_string(content.tracks.size()));
    }
    return content;
}

}  // namespace kestrune
