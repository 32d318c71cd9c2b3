// The plug-in's saved state: the loop's samples, its length, channels, position, marker,
// direction and speed (not whether it is recording).
//
// The samples go into a 32-bit float WAV file that the host places beside its session
// (state:makePath), so that the loop opens in any audio editor; a host that offers no such path
// gets the file's bytes as a property of the state instead. Restoring checks every value against
// the others and the file; saved state that does not hold together is reported through the
// host's log and the plug-in starts with a fresh loop.
#pragma once

#include <lv2/state/state.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "loop/looper.h"

namespace kestrune::lv2 {

class LoopPlugin;

// The state extension's two functions, for the plug-in's extension_data.
const LV2_State_Interface& loopStateInterface();

// A stereo loop of odd length fills its last frame with a silent slot.
std::vector<uint8_t> loopToWav(const SavedLoop& loop, uint32_t sampleRate);

// The loop's slots from a WAV file's bytes, checked against the saved length and channel
// count; empty with `error` set when they do not agree. A file of one channel for a stereo loop
// gives both channels its samples, one of two channels for a mono loop their mean; a file of
// another sample rate than the session's keeps its samples as they are (a loop counts slots, not
// time). `note` says what was done when either differs.
std::vector<float> loopFromWav(std::span<const uint8_t> bytes, int32_t length, int32_t channels,
                               uint32_t sessionRate, std::string& error, std::string& note);

}  // namespace kestrune::lv2
