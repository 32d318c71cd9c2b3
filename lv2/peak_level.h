// The peak level of a block of samples: the largest magnitude among its finite samples (those
// that are not, the looper takes as silence).
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace kestrune::lv2 {

inline float peakLevel(const float* samples, int32_t count) {
    float peak = 0.0f;
    int32_t i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    // Two accumulators, so that the maxima do not wait on one another. A NaN's magnitude or an
    // infinity fails the comparison with FLT_MAX and counts as 0.
    const __m128 magnitudeMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 largest = _mm_set1_ps(FLT_MAX);
    __m128 peaks[2] = {_mm_setzero_ps(), _mm_setzero_ps()};
    for (; i + 8 <= count; i += 8) {
        for (int half = 0; half < 2; ++half) {
            const __m128 magnitude =
                _mm_and_ps(_mm_loadu_ps(samples + i + 4 * half), magnitudeMask);
            const __m128 finite = _mm_and_ps(magnitude, _mm_cmple_ps(magnitude, largest));
            peaks[half] = _mm_max_ps(peaks[half], finite);
        }
    }
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, _mm_max_ps(peaks[0], peaks[1]));
    for (const float lane : lanes) {
        peak = lane > peak ? lane : peak;
    }
#endif
    for (; i < count; ++i) {
        const float magnitude = std::fabs(samples[i]);
        peak = magnitude <= FLT_MAX && magnitude > peak ? magnitude : peak;
    }
    return peak;
}

}  // namespace kestrune::lv2
