/*
 * Builds the one-line notice a render prints when loop-length messages meet a sample rate other
 * than the looper's fixed frames-per-second unit; only the first such message is described.
 */
#include "host/midi/loop_length_note.h"

#include <algorithm>
#include <string>

#include "host/common/seconds_text.h"
#include "host/midi/midi_commands.h"
#include "loop/loop_length.h"

namespace kestrune {

namespace {

bool setsLoopLength(const TimedMessage& timed) {
    // A controller with the loop-length number counts on any channel, so a raw `cc` with ch=
    // counts too.
    return timed.message.kind() == 0xB0 && timed.message.data1() == kLoopLengthController;
}

}  // namespace

std::optional<std::string> loopLengthRateNote(const std::vector<TimedMessage>& messages,
                                              int32_t sampleRate) {
    const auto first = std::find_if(messages.begin(), messages.end(), setsLoopLength);
    if (sampleRate == loop_length::kFramesPerSecond || first == messages.end()) {
        return std::nullopt;
    }
    const int value = first->message.data2();
    const int32_t seconds = loop_length::secondsOfValue(value);
    // For 2 seconds at 48000 Hz, 2 × 44100 / 48000 gives 1.8375 s.
    return "at " + std::to_string(sampleRate) + " Hz, loop-length " + std::to_string(seconds) +
           " lasts " +
           plainSeconds(static_cast<double>(seconds) * loop_length::kFramesPerSecond / sampleRate,
                        6) +
           " s: the loop counts " + std::to_string(loop_length::kFramesPerSecond) +
           " frames to a second at every sample rate";
}

}  // namespace kestrune
