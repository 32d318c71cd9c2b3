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

// Exactly as the plain loop at the end, but four samples a lane: the magnitude and the maximum
// alone, and only when the result is no finite number (an infinity came in) the block again with
// infinities passed over. A NaN's magnitude loses every comparison and counts as 0 either way.
inline float peakLevel(const float* samples, int32_t count) {
    const auto plainPeak = [](const float* from, int32_t n) {
        float peak = 0.0f;
        for (int32_t i = 0; i < n; ++i) {
            const float magnitude = std::fabs(from[i]);
            peak = magnitude <= FLT_MAX && magnitude > peak ? magnitude : peak;
        }
        return peak;
    };
#if defined(__SSE2__) || defined(_M_X64)
    const __m128 magnitudeMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    __m128 peaks[4] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        for (int lane = 0; lane < 4; ++lane) {
            // With a NaN, max gives its second operand: the peak so far.
            const __m128 magnitude =
                _mm_and_ps(_mm_loadu_ps(samples + i + 4 * lane), magnitudeMask);
            peaks[lane] = _mm_max_ps(magnitude, peaks[lane]);
        }
    }
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, _mm_max_ps(_mm_max_ps(peaks[0], peaks[1]), _mm_max_ps(peaks[2], peaks[3])));
    float peak = plainPeak(samples + i, count - i);
    for (const float lane : lanes) {
        peak = lane > peak ? lane : peak;
    }
    return peak <= FLT_MAX ? peak : plainPeak(samples, count);
#else
    return plainPeak(samples, count);
#endif
}

}  // namespace kestrune::lv2
