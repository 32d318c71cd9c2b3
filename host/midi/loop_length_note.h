// The looper's loop length counts 44,100 frames to a second at every sample rate (its fixed
// unit, which hosts and saved sessions rely on). At another rate a render says so, once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/midi/midi_message.h"

namespace kestrune {

// For a render at `sampleRate` other than 44100 Hz whose messages set the loop length: what the
// first of them lasts, "at 48000 Hz, loop-length 2 lasts 1.8375 s ...". Nothing otherwise.
std::optional<std::string> loopLengthRateNote(const std::vector<TimedMessage>& messages,
                                              int32_t sampleRate);

}  // namespace kestrune
