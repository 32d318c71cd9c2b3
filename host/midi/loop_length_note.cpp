#include "host/midi/loop_length_note.h"

#include <algorithm>
#include <string>

#include "host/common/seconds_text.h"
#include "host/midi/midi_commands.h"

namespace kestrune {

namespace {

// The looper's reading of the controller: 0 the initial 4 seconds, past 8 the longest, 8.
constexpr int kInitialSeconds = 4;
constexpr int kLongestSeconds = 8;

bool setsLoopLength(const TimedMessage& timed) {
    return timed.message.kind() == 0xB0 && timed.message.data1() == kLoopLengthController;
}

}  // namespace

std::optional<std::string> loopLengthRateNote(const std::vector<TimedMessage>& messages,
                                              int32_t sampleRate) {
    const auto first = std::find_if(messages.begin(), messages.end(), setsLoopLength);
    if (sampleRate == kLoopFramesPerSecond || first == messages.end()) {
        return std::nullopt;
    }
    const int value = first->message.data2();
    const int seconds = value == 0 ? kInitialSeconds : std::min(value, kLongestSeconds);
    return "at " + std::to_string(sampleRate) + " Hz, loop-length " + std::to_string(seconds) +
           " lasts " +
           plainSeconds(static_cast<double>(seconds) * kLoopFramesPerSecond / sampleRate, 6) +
           " s: the loop counts 44100 frames to a second at every sample rate";
}

}  // namespace kestrune
