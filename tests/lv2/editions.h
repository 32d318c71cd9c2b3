// The URIs of the looper's two LV2 editions.
#pragma once

namespace kestrune::lv2_test {

inline constexpr const char* kMonoUri = "urn:kestrune:loop";
inline constexpr const char* kStereoUri = "urn:kestrune:loop-stereo-in";

}  // namespace kestrune::lv2_test
