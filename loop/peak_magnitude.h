// The largest magnitude in a block of samples, four samples a vector (or with `wide`, eight):
// NaNs lose every comparison and count for nothing; an infinity comes out as the peak. Meters
// call it on the audio thread for every block, so it keeps four running maxima side by side
// instead of one chain of dependent comparisons.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "loop/vector_width.h"

#if KESTRUNE_WIDE_KERNELS
#include <immintrin.h>
#endif

namespace kestrune {

#if KESTRUNE_WIDE_KERNELS
// The largest magnitude among the first whole groups of 32 samples, eight a vector, as far as
// `count` holds them, with `taken` set to how many it read. With a NaN, max gives its second
// operand: the peak so far.
[[KESTRUNE_WIDE_KERNEL]] inline float widePeakMagnitude(const float* samples, int32_t count,
                                                        int32_t& taken) {
    const __m256 magnitudeMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    __m256 peaks[4] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(),
                       _mm256_setzero_ps()};
    int32_t i = 0;
    for (; i + 32 <= count; i += 32) {
        for (int lane = 0; lane < 4; ++lane) {
            const __m256 magnitude =
                _mm256_and_ps(_mm256_loadu_ps(samples + i + 8 * lane), magnitudeMask);
            peaks[lane] = _mm256_max_ps(magnitude, peaks[lane]);
        }
    }
    const __m256 both =
        _mm256_max_ps(_mm256_max_ps(peaks[0], peaks[1]), _mm256_max_ps(peaks[2], peaks[3]));
    const __m128 half = _mm_max_ps(_mm256_castps256_ps128(both), _mm256_extractf128_ps(both, 1));
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, half);
    taken = i;
    return std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
}
#endif

// `wide` only where wideVectors() is true.
inline float peakMagnitude(const float* samples, int32_t count, bool wide = false) {
    const auto plainPeak = [](const float* from, int32_t n) {
        float peak = 0.0f;
        for (int32_t i = 0; i < n; ++i) {
            const float magnitude = std::fabs(from[i]);
            peak = magnitude > peak ? magnitude : peak;
        }
        return peak;
    };
#if defined(__SSE2__) || defined(_M_X64)
    const __m128 magnitudeMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    __m128 peaks[4] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
    int32_t i = 0;
    float widePeak = 0.0f;
#if KESTRUNE_WIDE_KERNELS
    if (wide) {
        widePeak = widePeakMagnitude(samples, count, i);
    }
#else
    (void)wide;
#endif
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
    float peak = std::max(widePeak, plainPeak(samples + i, count - i));
    for (const float lane : lanes) {
        peak = lane > peak ? lane : peak;
    }
    return peak;
#else
    (void)wide;
    return plainPeak(samples, count);
#endif
}

}  // namespace kestrune
