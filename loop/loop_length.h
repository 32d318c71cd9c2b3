// The loop length's rules, which the loop-length controller, cue sheets, help texts and hosts all
// follow: its unit and its range in seconds.
#pragma once

#include <cstdint>

namespace kestrune::loop_length {

// The loop counts this many frames to a second at every sample rate, so that a saved loop and a
// length in seconds mean the same frames whatever rate the host runs at.
inline constexpr int32_t kFramesPerSecond = 44100;

// The lengths the loop-length controller sets, in whole seconds.
inline constexpr int32_t kShortestSeconds = 1;
inline constexpr int32_t kLongestSeconds = 8;
// A new looper's length, and the controller's value 0.
inline constexpr int32_t kDefaultSeconds = 4;

// The seconds that the controller's value (0 to 127) sets: 0 gives the default length, a value
// past the longest length the longest.
constexpr int32_t secondsOfValue(int32_t value) {
    return value == 0 ? kDefaultSeconds : (value > kLongestSeconds ? kLongestSeconds : value);
}

}  // namespace kestrune::loop_length
