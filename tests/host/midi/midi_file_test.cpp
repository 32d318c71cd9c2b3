/*
 * Tests the Standard MIDI File reader against files from a separate writer and against hand-built
 * byte strings. readMidiFile loads a path, and readMidiBytes parses bytes with a name used in
 * errors. Both return messages with their times in seconds, merging tracks by tick and applying
 * tempo meta events. The helpers chunk, track, smf and oneTrackFile assemble the big-endian chunk
 * layout so that each case can place one defect exactly. Every failure is a single HostError whose
 * text gives the name and, where a position is known, the track and byte offset.
 */
#include "host/midi/midi_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "host/common/host_error.h"
#include "tests/host/support/host_test_support.h"
#include "tests/host/support/midi_file_writer.h"

namespace kestrune {

namespace {

using namespace std::string_literals;
using host_test::MidiFileEvent;
using host_test::TempoChange;

// Pulses per quarter note for the writer-built files, so kPpqn ticks make one beat.
constexpr int kPpqn = 480;
// Tempos in microseconds per quarter note, the Standard MIDI File unit: 500000 µs is a 0.5 s beat
// (120 bpm), and 1000000 µs is a 1 s beat (60 bpm).
constexpr int k120Bpm = 500000;
constexpr int k60Bpm = 1000000;

// Files written by libsmf: an independent writer for the reader to agree with.
TEST(MidiFile, HonoursTempoChangesAcrossTracks) {
    host_test::TempFolder folder;
    // 120 bpm for the first 2 beats (1 s), then 60 bpm: beat 3 falls at 2 s, beat 4 at 3 s.
    host_test::writeMidiFile(folder / "song.mid", 2, kPpqn, {{0, k120Bpm}, {2 * kPpqn, k60Bpm}},
                             {{1, kPpqn, {0x90, 67, 100}},
                              {1, 3 * kPpqn, {0xB0, 64, 127}},
                              {1, 4 * kPpqn, {0x83, 67, 0}}});
    // The first event, one beat in at 120 bpm, must come back at 0.5 s.
    const auto messages = readMidiFile(folder / "song.mid");
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_NEAR(messages[0].seconds, 0.5, 1e-9);
    EXPECT_EQ(messages[0].message, MidiMessage::noteOn(67, 100));
    EXPECT_NEAR(messages[1].seconds, 2.0, 1e-9);
    EXPECT_EQ(messages[1].message, MidiMessage::controller(64, 127));
    EXPECT_NEAR(messages[2].seconds, 3.0, 1e-9);
    // A status byte on a channel other than the first comes back unchanged.
    EXPECT_EQ(messages[2].message, (MidiMessage{{0x83, 67, 0}}));
}

TEST(MidiFile, ReadsTypeZeroWithTwoByteMessages) {
    host_test::TempFolder folder;
    host_test::writeMidiFile(folder / "one.mid", 1, kPpqn, {{0, k120Bpm}},
                             {{0, 0, {0xC0, 5, 0}}, {0, kPpqn, {0x90, 36, 90}}});
    const auto messages = readMidiFile(folder / "one.mid");
    ASSERT_EQ(messages.size(), 2u);
    // A program change carries one data byte, so the unused second data byte compares as 0.
    EXPECT_EQ(messages[0].message, (MidiMessage{{0xC0, 5, 0}}));
    EXPECT_NEAR(messages[1].seconds, 0.5, 1e-9);
}

// Bytes of a chunk: its type, its length and `data`.
std::string chunk(const std::string& type, const std::string& data) {
    // Only the eight header bytes come back: the four type characters, then the length written
    // big-endian, where each shift followed by the char cast keeps one byte. Callers append the
    // data themselves, as track, smf and the unknown-chunk case do.
    const auto size = static_cast<uint32_t>(data.size());
    return type + static_cast<char>(size >> 24) + static_cast<char>(size >> 16) +
           static_cast<char>(size >> 8) + static_cast<char>(size);
}

std::string track(const std::string& events) { return chunk("MTrk", events) + events; }

// A header of `type`, `tracks` and `division` (two bytes each, big-endian), then `rest`.
std::string smf(int type, int tracks, int division, const std::string& rest) {
    // Each 16-bit field is split high byte first, by the same shift-and-truncate.
    const std::string data{static_cast<char>(type >> 8),     static_cast<char>(type),
                           static_cast<char>(tracks >> 8),   static_cast<char>(tracks),
                           static_cast<char>(division >> 8), static_cast<char>(division)};
    return chunk("MThd", data) + data + rest;
}

// The end-of-track meta event with a zero delta time; every track built here ends with it, since a
// track without one is rejected.
const std::string kEnd("\0\xff\x2f\0", 4);

// Bytes of a type 0 file with one track chunk that declares `declared` bytes and holds `events`.
std::string oneTrackFile(char declared, const std::string& events) {
    // `declared` becomes the last byte of the four-byte track length, so only lengths 0 to 255
    // fit; for example, '\xf8' declares 248. The header chunk fills bytes 0 to 13, and the track's
    // data starts at byte 22.
    return "MThd\0\0\0\6\0\0\0\1\0\x60"s + "MTrk\0\0\0"s + declared + events;
}

// Thirteen bytes ending in kEnd, used whole or cut short to build both good and bad tracks.
const std::string kEvents("\0\x90\x24\x64\x83\x60\x90\x37\x64\0\xff\x2f\0", 13);

struct GoodBytes {
    const char* what;
    std::string bytes;
    std::vector<TimedMessage> messages;
};

void PrintTo(const GoodBytes& file, std::ostream* out) { *out << file.what; }

class MidiBytes : public testing::TestWithParam<GoodBytes> {};

// Times are compared within 1e-9 s because tick-to-second conversion is done in floating point.
TEST_P(MidiBytes, GiveTheirMessagesAtTheirTimes) {
    const auto messages = readMidiBytes(GetParam().bytes, "song.mid");
    ASSERT_EQ(messages.size(), GetParam().messages.size());
    for (size_t i = 0; i < messages.size(); ++i) {
        EXPECT_NEAR(messages[i].seconds, GetParam().messages[i].seconds, 1e-9) << i;
        EXPECT_EQ(messages[i].message, GetParam().messages[i].message) << i;
    }
}

// 96 pulses a quarter note at the default 120 beats a minute: 192 pulses a second.
INSTANTIATE_TEST_SUITE_P(
    Shapes, MidiBytes,
    testing::Values(
        GoodBytes{"running status, and a track's bytes after its end left out",
                  oneTrackFile(15, kEvents + "\x90\x30"),
                  {{0.0, {{0x90, 36, 100}}}, {2.5, {{0x90, 55, 100}}}}},
        GoodBytes{"stray bytes after the last chunk left out",
                  oneTrackFile(13, kEvents) + "\x01\x02",
                  {{0.0, {{0x90, 36, 100}}}, {2.5, {{0x90, 55, 100}}}}},
        GoodBytes{
            "system exclusive and meta events skipped, running status kept across them",
            smf(0, 1, 96,
                track("\0\x90\x24\x64\0\xf0\x02\x7e\xf7\0\xff\x01\x02hi\x60\x25\x40"s + kEnd)),
            {{0.0, {{0x90, 36, 100}}}, {0.5, {{0x90, 37, 64}}}}},
        GoodBytes{"unknown chunks skipped",
                  smf(0, 1, 96, chunk("XYZW", "abc") + "abc" + track("\x60\xb0\x07\x10"s + kEnd)),
                  {{0.5, {{0xB0, 7, 16}}}}},
        GoodBytes{"at one tick, the first track first; the second track's tempo for both",
                  smf(1, 2, 96,
                      track("\x81\x40\x91\x01\x02"s + kEnd) +
                          track("\x60\xff\x51\x03\x0f\x42\x40\x60\x92\x03\x04"s + kEnd)),
                  {{1.5, {{0x91, 1, 2}}}, {1.5, {{0x92, 3, 4}}}}},
        GoodBytes{
            "the later of two tempo events at one tick holds",
            smf(0, 1, 96,
                track("\0\xff\x51\x03\x07\xa1\x20\0\xff\x51\x03\x1e\x84\x80\x60\xd0\x05"s + kEnd)),
            {{2.0, {{0xD0, 5, 0}}}}},
        GoodBytes{"SMPTE: 25 frames a second, 40 ticks a frame",
                  smf(0, 1, 0xE728, track("\x87\x68\x90\x3c\x40"s + kEnd)),
                  {{1.0, {{0x90, 60, 64}}}}},
        GoodBytes{"SMPTE: 29.97 frames a second, 1 tick a frame",
                  smf(0, 1, 0xE301, track("\x1e\x90\x3c\x40"s + kEnd)),
                  {{1.001, {{0x90, 60, 64}}}}},
        GoodBytes{"no tracks", smf(1, 0, 96, ""), {}}));

// A fixed 43-byte input whose status byte at offset 24 cannot appear in a file; the Malformed
// table expects exactly that positioned error.
const std::string kIssueInput =
    "MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\x15\x90\x43\xfe\x64\x60\xac\x01\0\0\0\0\0\0\0\x4f\xbd\0\xff\x2f\0\0"s;

struct BadBytes {
    const char* what;
    std::string bytes;
    std::string message;  // after "song.mid: "
};

void PrintTo(const BadBytes& file, std::ostream* out) { *out << file.what; }

class MidiBytesError : public testing::TestWithParam<BadBytes> {};

// Exact comparison: the whole text must be the name prefix plus one expected message.
TEST_P(MidiBytesError, IsOneErrorThatSaysWhatAndWhere) {
    try {
        readMidiBytes(GetParam().bytes, "song.mid");
        FAIL() << "accepted";
    } catch (const HostError& error) {
        EXPECT_EQ(std::string(error.what()), "song.mid: " + GetParam().message);
    }
}

// The shared opening of the structural errors; each expected text closes the parenthesis it opens.
const std::string kUnreadable = "not a readable Standard MIDI File (";

// Offsets follow from the layout. The header chunk takes 14 bytes (4 type, 4 length, 6 data), so a
// bad track chunk is reported at byte 14 and its data begins at byte 22. A 10-byte track with no
// end event runs out at byte 22 + 10 = 32, and a five-byte number is reported at byte 22. For
// "MThd but nothing more", the four characters after the type are read as a big-endian length,
// giving 543323508. Each case is named from its `what` text.
INSTANTIATE_TEST_SUITE_P(
    Malformed, MidiBytesError,
    testing::Values(
        BadBytes{"text", "this is not MIDI at all",
                 "not a MIDI file (it does not start with a MIDI file header)"},
        BadBytes{"a WAV file", "RIFF\x24\x10\0\0WAVEfmt ",
                 "not a MIDI file (it does not start with a MIDI file header)"},
        BadBytes{"empty", "", "not a MIDI file (it does not start with a MIDI file header)"},
        BadBytes{"the header's type only", "MThd",
                 kUnreadable + "no whole header chunk at the start)"},
        BadBytes{"a header running past the end", "MThd but nothing more",
                 kUnreadable + "byte 0: a chunk of 543323508 bytes runs past the end of the file)"},
        BadBytes{"a short header", "MThd\0\0\0\4\0\0\0\1"s,
                 kUnreadable + "a header chunk of 4 bytes (6 expected))"},
        BadBytes{"the issue's 43 bytes", kIssueInput,
                 kUnreadable +
                     "track 1, byte 24: status byte 0xFE, which a MIDI file cannot hold)"},
        BadBytes{"a track cut inside its length", oneTrackFile(14, kEvents),
                 kUnreadable + "byte 14: a chunk of 14 bytes runs past the end of the file)"},
        BadBytes{"a track length far past the end", oneTrackFile('\xf8', kEvents),
                 kUnreadable + "byte 14: a chunk of 248 bytes runs past the end of the file)"},
        BadBytes{"a track without its end", oneTrackFile(10, kEvents.substr(0, 10)),
                 kUnreadable + "track 1, byte 32: a track ends without its end-of-track event)"},
        BadBytes{"a track ending inside an event", oneTrackFile(8, kEvents.substr(0, 8)),
                 kUnreadable + "track 1, byte 28: an event runs past the end of its track)"},
        BadBytes{"a meta event longer than its track", oneTrackFile(4, "\0\xff\x01\x05"s),
                 kUnreadable + "track 1, byte 23: an event runs past the end of its track)"},
        BadBytes{"a time of five bytes", oneTrackFile(5, "\x81\x81\x81\x81\x01"s),
                 kUnreadable + "track 1, byte 22: a number longer than four bytes)"},
        BadBytes{"a data byte without a status", smf(0, 1, 96, track("\0\x40\x40"s + kEnd)),
                 kUnreadable +
                     "track 1, byte 23: a data byte (0x40) with no status byte before it)"},
        BadBytes{"a data byte above 127", smf(0, 1, 96, track("\0\x90\x40\x80"s + kEnd)),
                 kUnreadable +
                     "track 1, byte 23: a data byte of 0x80 (data bytes are 0x00..0x7F))"},
        BadBytes{"a tempo event of two bytes",
                 smf(0, 1, 96, track("\0\xff\x51\x02\x07\xa1"s + kEnd)),
                 kUnreadable + "track 1, byte 23: a tempo event of 2 bytes (3 expected))"},
        BadBytes{"fewer tracks than announced", smf(1, 3, 96, track(kEnd) + track(kEnd)),
                 kUnreadable + "the header announces 3 track(s), the file holds 2)"},
        BadBytes{"a division of 0", smf(0, 1, 0, track(kEnd)),
                 kUnreadable + "a time division of 0 pulses per quarter note)"},
        BadBytes{"an SMPTE division of 31 frames", smf(0, 1, 0xE104, track(kEnd)),
                 kUnreadable + "an SMPTE time division of 31 frames a second and 4 ticks a frame)"},
        BadBytes{"type 2", smf(2, 1, 96, track(kEnd)),
                 "MIDI file type 2 is not supported (types 0 and 1 are)"}),
    [](const auto& info) { return host_test::testName(info.param.what); });

struct BadFile {
    const char* name;
    const char* content;  // nullptr: no file at all
    const char* problem;
};

void PrintTo(const BadFile& file, std::ostream* out) { *out << file.name; }

class MidiFileError : public testing::TestWithParam<BadFile> {};

TEST_P(MidiFileError, NamesTheFileAndTheProblem) {
    host_test::TempFolder folder;
    const auto path = folder / GetParam().name;
    // With no content nothing is written, so the path does not exist and the missing-file message
    // is expected.
    if (GetParam().content != nullptr) {
        host_test::writeText(path, GetParam().content);
    }
    try {
        readMidiFile(path);
        FAIL();
    } catch (const HostError& error) {
        const std::string message = error.what();
        // The message must start with the full path and ": "; the problem fragment may appear
        // anywhere after that.
        EXPECT_EQ(message.rfind(path.string() + ": ", 0), 0u) << message;
        EXPECT_NE(message.find(GetParam().problem), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, MidiFileError,
    testing::Values(BadFile{"missing.mid", nullptr, "no such MIDI file"},
                    BadFile{"text.mid", "this is not MIDI at all", "not a MIDI file"},
                    BadFile{"cut.mid", "MThd", "not a readable Standard MIDI File"}));

TEST(MidiFile, TheSystemsReasonIsGivenWhenAFileCannotBeRead) {
    host_test::TempFolder folder;
    // A folder is refused as not a MIDI file before any reading, and the read failure quotes the
    // system's own error text in full.
    const struct {
        std::filesystem::path path;
        std::string message;
    } cases[] = {
        {folder.path(), folder.path().string() + ": not a MIDI file (a folder)"},
        // Reading a process's memory from its first byte fails: a file that opens but cannot be
        // read.
        {"/proc/self/mem", "/proc/self/mem: cannot read the MIDI file: Input/output error"},
    };
    for (const auto& c : cases) {
        try {
            readMidiFile(c.path);
            FAIL() << c.path;
        } catch (const HostError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

}  // namespace

}  // namespace kestrune
