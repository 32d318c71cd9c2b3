// Copies samples into memory that another core reads next, with stores that go around the caches
// where the processor has them (SSE's streaming stores), and measures the samples on the way.
//
// The audio thread writes each block into slots of the take's ring that it last touched seconds
// ago: an ordinary store must first fetch each slot's old line (a miss per line, one after another
// when the lines are cold), while a streaming store only writes, and leaves the caches to the
// plug-in's own data. The block's peak comes with the copy, so that the output meter costs no
// second pass over samples that the plug-in has only just written.
//
// Streaming stores are not ordered with the stores after them: `publishStreamedCopies` must come
// between the copies and the store that hands them to the reader.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace kestrune {

// Copies `count` samples and returns the largest magnitude among them, or `peak` when that is
// larger. NaNs count for nothing; an infinity is the peak.
inline float copyAroundCaches(const float* from, size_t count, float* to, float peak) {
    const auto copyOne = [&](size_t i) {
        to[i] = from[i];
        const float magnitude = std::fabs(from[i]);
        peak = magnitude > peak ? magnitude : peak;
    };
    size_t i = 0;
#if defined(__SSE__)
    constexpr size_t kLanes = 4;
    constexpr size_t kAlignment = kLanes * sizeof(float);
    // Streaming stores need 16-byte aligned addresses: the odd frames at the start go the usual
    // way (all of them, should the slots not even be aligned to a float).
    const auto misalignment = reinterpret_cast<uintptr_t>(to) % kAlignment;
    const size_t head = misalignment == 0 ? 0
                        : misalignment % sizeof(float) != 0
                            ? count
                            : (kAlignment - misalignment) / sizeof(float);
    for (; i < head && i < count; ++i) {
        copyOne(i);
    }
    const __m128 magnitudeMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    __m128 peaks[2] = {_mm_setzero_ps(), _mm_setzero_ps()};
    for (; i + 2 * kLanes <= count; i += 2 * kLanes) {
        for (size_t half = 0; half < 2; ++half) {
            const __m128 samples = _mm_loadu_ps(from + i + half * kLanes);
            _mm_stream_ps(to + i + half * kLanes, samples);
            // With a NaN, max gives its second operand: the peak so far.
            peaks[half] = _mm_max_ps(_mm_and_ps(samples, magnitudeMask), peaks[half]);
        }
    }
    alignas(16) float lanes[kLanes];
    _mm_store_ps(lanes, _mm_max_ps(peaks[0], peaks[1]));
    for (const float lane : lanes) {
        peak = lane > peak ? lane : peak;
    }
#endif
    for (; i < count; ++i) {
        copyOne(i);
    }
    return peak;
}

// Makes the copies above visible to other cores before any store that follows.
inline void publishStreamedCopies() {
#if defined(__SSE__)
    _mm_sfence();
#endif
}

}  // namespace kestrune
