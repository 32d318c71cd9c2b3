/*
 * Reads a Standard MIDI File into TimedMessages. The bytes are checked for the header and parsed
 * into per-track messages with tick times. Those are merged into one tick-ordered list and turned
 * into seconds by an SmfClock built from the file's division and tempo changes. Parser format
 * errors become HostErrors naming the source.
 */
#include "host/midi/midi_file.h"

#include <algorithm>

#include "host/common/file_bytes.h"
#include "host/common/host_error.h"
#include "host/midi/smf_clock.h"
#include "host/midi/smf_reader.h"

namespace kestrune {

namespace {

// Far more than any song: a MIDI file this large is a mistake.
constexpr size_t kLargestMidiFile = 64u << 20;

struct TickedMessage {
    uint64_t tick;
    size_t track;
    MidiMessage message;
};

// Every track's messages in one list by tick; at one tick, the first track's come first.
std::vector<TickedMessage> mergeTracks(const SmfContent& content) {
    std::vector<TickedMessage> merged;
    for (size_t track = 0; track < content.tracks.size(); ++track) {
        for (const SmfMessage& message : content.tracks[track]) {
            merged.push_back({message.tick, track, message.message});
        }
    }
    // The track index in the comparator puts the first track first at a shared tick, and
    // stable_sort keeps one track's messages at one tick in file order.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const TickedMessage& a, const TickedMessage& b) {
                         return a.tick < b.tick || (a.tick == b.tick && a.track < b.track);
                     });
    return merged;
}

}  // namespace

std::vector<TimedMessage> readMidiFile(const std::filesystem::path& path) {
    return readMidiBytes(readFileBytes(path, "MIDI file", kLargestMidiFile), path.string());
}

std::vector<TimedMessage> readMidiBytes(std::string_view bytes, const std::string& sourceName) {
    // Checking the header first gives input that is not MIDI at all a plainer message than a parse
    // failure would.
    if (!startsLikeSmf(bytes)) {
        throw HostError(sourceName, "not a MIDI file (it does not start with a MIDI file header)");
    }
    std::vector<TimedMessage> messages;
    try {
        const SmfContent content = parseSmf(bytes);
        // Only types 0 and 1 pass; any other type is refused even though it parsed.
        if (content.type != 0 && content.type != 1) {
            throw HostError(sourceName, "MIDI file type " + std::to_string(content.type) +
                                            " is not supported (types 0 and 1 are)");
        }
        // Built once, so every tick is converted against the same division and tempo map.
        const SmfClock clock(content.division, content.tempos);
        for (const TickedMessage& ticked : mergeTracks(content)) {
            messages.push_back({clock.seconds(ticked.tick), ticked.message});
        }
    } catch (const SmfFormatError& problem) {
        throw HostError(sourceName,
                        std::string("not a readable Standard MIDI File (") + problem.what() + ")");
    }
    return messages;
}

}  // namespace kestrune
