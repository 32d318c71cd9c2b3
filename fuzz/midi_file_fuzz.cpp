// Fuzz target: any bytes as a MIDI file. Reading it either answers messages in time order that the
// render can place, or throws the host's error naming the file; anything else (another exception,
// a crash, a hang) is a finding. The bytes are read from memory, as the file's would be once read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz/timeline_checks.h"
#include "host/common/host_error.h"
#include "host/midi/midi_file.h"

namespace kestrune {

namespace {

constexpr std::string_view kSource = "fuzz.mid";

void checkTimeOrder(const std::vector<TimedMessage>& messages) {
    for (size_t i = 1; i < messages.size(); ++i) {
        if (messages[i].seconds < messages[i - 1].seconds) {
            std::fprintf(stderr, "message %zu comes before the one ahead of it\n", i);
            std::abort();
        }
    }
}

}  // namespace

int fuzzMidiFile(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const std::vector<TimedMessage> messages = readMidiBytes(bytes, std::string(kSource));
        checkTimedMessages(messages, kSource.data());
        checkTimeOrder(messages);
    } catch (const HostError& error) {
        if (std::string_view(error.what()).substr(0, kSource.size() + 1) != "fuzz.mid:") {
            std::fprintf(stderr, "the error does not name the MIDI file: %s\n", error.what());
            std::abort();
        }
    }
    return 0;
}

}  // namespace kestrune

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return kestrune::fuzzMidiFile(data, size);
}
