// Where a host's sample arrays lie against each other: a run that takes several frames at a time
// gives what frame order gives only when no array it writes lies partly over one it reads.
#pragma once

#include <cstdint>

namespace kestrune {

// Whether two arrays of `frames` samples share no sample.
inline bool apart(const float* a, const float* b, int32_t frames) {
    const auto x = reinterpret_cast<uintptr_t>(a);
    const auto y = reinterpret_cast<uintptr_t>(b);
    const auto bytes = static_cast<uintptr_t>(frames) * sizeof(float);
    return x + bytes <= y || y + bytes <= x;
}

}  // namespace kestrune
