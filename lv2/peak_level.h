// The peak level of a block of samples: the largest magnitude among its finite samples (those
// that are not, the looper takes as silence).
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "loop/peak_magnitude.h"

namespace kestrune::lv2 {

// The largest magnitude, and only when that is no finite number (an infinity came in) the block
// again with infinities passed over. `wide` only where wideVectors() is true.
inline float peakLevel(const float* samples, int32_t count, bool wide) {
    const float peak = peakMagnitude(samples, count, wide);
    if (peak <= FLT_MAX) {
        return peak;
    }
    float finitePeak = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const float magnitude = std::fabs(samples[i]);
        finitePeak = magnitude <= FLT_MAX && magnitude > finitePeak ? magnitude : finitePeak;
    }
    return finitePeak;
}

}  // namespace kestrune::lv2
