// The rule every frame of the audio path follows, slot by slot, written once. Each function takes
// single samples (float) or four or eight samples at a time (__m128 or __m256, whose + and * act
// on each of their floats); the operations and their order are the same, so all give the same
// bits. The order matters: floating-point additions and multiplications are not associative.
// Always inlined, so that a kernel compiled for wider vectors gets them in its own instructions.
#pragma once

#include <cfloat>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "loop/vector_width.h"

#if KESTRUNE_WIDE_KERNELS
#include <immintrin.h>
#endif

namespace kestrune::mixing {

// A host glitch must not poison the loop for ever: an input sample that is not finite counts as
// silence. In a steady run the compiler turns this into three vector operations per four samples.
[[gnu::always_inline]] inline float finiteOrZero(float input) {
    return std::isfinite(input) ? input : 0.0f;
}

#if defined(__SSE2__) || defined(_M_X64)
// The same for four samples: each one whose magnitude is above the largest float (infinite or
// NaN) becomes zero.
[[gnu::always_inline]] inline __m128 finiteOrZero(__m128 input) {
    const __m128 magnitude = _mm_and_ps(input, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
    return _mm_andnot_ps(_mm_cmpnle_ps(magnitude, _mm_set1_ps(FLT_MAX)), input);
}
#endif

#if KESTRUNE_WIDE_KERNELS
// The same for eight samples.
[[KESTRUNE_WIDE_PIECE]] inline __m256 finiteOrZero(__m256 input) {
    const __m256 magnitude =
        _mm256_and_ps(input, _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF)));
    return _mm256_andnot_ps(_mm256_cmp_ps(magnitude, _mm256_set1_ps(FLT_MAX), _CMP_NLE_UQ), input);
}
#endif

// What the output hears: the loop at Loop Mix under the input at Dry Mix.
template <typename Samples>
[[gnu::always_inline]] inline Samples played(Samples old, Samples input, Samples loopMix,
                                             Samples dryMix) {
    return loopMix * old + dryMix * input;
}

// What a slot holds after the audio path writes it: the input at the record level over the
// slot's old content at Feedback.
template <typename Samples>
[[gnu::always_inline]] inline Samples overdubbed(Samples old, Samples input, Samples feedback,
                                                 Samples level) {
    return input * level + feedback * old;
}

}  // namespace kestrune::mixing
