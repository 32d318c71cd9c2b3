#include "loop/unchecked_play.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "loop/mixing_rule.h"
#include "loop/sample_arrays.h"
#include "loop/vector_width.h"
#include "loop/wide_slots.h"

#if KESTRUNE_WIDE_KERNELS
#include <immintrin.h>
#endif

namespace kestrune {

#if defined(__SSE2__) || defined(_M_X64)

namespace {

// The slots of frames j to j+3 of each channel, in frame order. Frame j of channel ch is slot
// j * Channels + ch forwards and its negative backwards.
template <int Channels, bool Reverse>
inline void slotsOfFourFrames(const float* loop, int32_t j, __m128& old0, __m128& old1) {
    if constexpr (Channels == 1 && !Reverse) {
        old0 = _mm_loadu_ps(loop + j);
    } else if constexpr (Channels == 1) {
        const __m128 slots = _mm_loadu_ps(loop - j - 3);  // frames j+3, j+2, j+1, j
        old0 = _mm_shuffle_ps(slots, slots, _MM_SHUFFLE(0, 1, 2, 3));
    } else if constexpr (!Reverse) {
        const __m128 early = _mm_loadu_ps(loop + 2 * j);     // channels 0, 1 of frame j, j+1
        const __m128 late = _mm_loadu_ps(loop + 2 * j + 4);  // channels 0, 1 of frame j+2, j+3
        old0 = _mm_shuffle_ps(early, late, _MM_SHUFFLE(2, 0, 2, 0));
        old1 = _mm_shuffle_ps(early, late, _MM_SHUFFLE(3, 1, 3, 1));
    } else {
        const __m128 low = _mm_loadu_ps(loop - 2 * j - 7);   // channels 1, 0 of frame j+3, j+2
        const __m128 high = _mm_loadu_ps(loop - 2 * j - 3);  // channels 1, 0 of frame j+1, j
        old0 = _mm_shuffle_ps(high, low, _MM_SHUFFLE(1, 3, 1, 3));
        old1 = _mm_shuffle_ps(high, low, _MM_SHUFFLE(0, 2, 0, 2));
    }
}

struct PlayGains {
    __m128 loop;
    __m128 dry;
};

inline __m128 played(const PlayGains& gains, __m128 old, const float* in) {
    return mixing::played(old, _mm_loadu_ps(in), gains.loop, gains.dry);
}

template <int Channels, bool Reverse>
inline void playFourFrames(const float* loop, const float* in0, const float* in1, float* out0,
                           float* out1, int32_t j, const PlayGains& gains, __m128& sum) {
    __m128 old0;
    __m128 old1;
    slotsOfFourFrames<Channels, Reverse>(loop, j, old0, old1);
    const __m128 first = played(gains, old0, in0 + j);
    _mm_storeu_ps(out0 + j, first);
    sum = _mm_add_ps(sum, first);
    if constexpr (Channels == 2) {
        const __m128 second = played(gains, old1, in1 + j);
        _mm_storeu_ps(out1 + j, second);
        sum = _mm_add_ps(sum, second);
    } else {
        _mm_storeu_ps(out1 + j, first);
    }
}

template <int Channels, bool Reverse>
inline void playOneFrame(const float* loop, const float* in0, const float* in1, float* out0,
                         float* out1, int32_t j, float loopMix, float dryMix, __m128& sum) {
    const float* const in[] = {in0, in1};
    float* const out[] = {out0, out1};
    for (int ch = 0; ch < Channels; ++ch) {
        const int32_t k = j * Channels + ch;
        const float sample =
            mixing::played(Reverse ? loop[-k] : loop[k], in[ch][j], loopMix, dryMix);
        out[ch][j] = sample;
        sum = _mm_add_ss(sum, _mm_set_ss(sample));
    }
    if constexpr (Channels == 1) {
        out1[j] = out0[j];
    }
}

// Eight frames a step into two sums, so that neither waits on the other's last addition.
template <int Channels, bool Reverse>
bool playFrames(const float* loop, const float* in0, const float* in1, float* out0, float* out1,
                int32_t frames, float loopMix, float dryMix) {
    const PlayGains gains{_mm_set1_ps(loopMix), _mm_set1_ps(dryMix)};
    __m128 sumA = _mm_setzero_ps();
    __m128 sumB = _mm_setzero_ps();
    int32_t j = 0;
    for (; j + 8 <= frames; j += 8) {
        playFourFrames<Channels, Reverse>(loop, in0, in1, out0, out1, j, gains, sumA);
        playFourFrames<Channels, Reverse>(loop, in0, in1, out0, out1, j + 4, gains, sumB);
    }
    for (; j + 4 <= frames; j += 4) {
        playFourFrames<Channels, Reverse>(loop, in0, in1, out0, out1, j, gains, sumA);
    }
    for (; j < frames; ++j) {
        playOneFrame<Channels, Reverse>(loop, in0, in1, out0, out1, j, loopMix, dryMix, sumA);
    }
    // Times zero, a finite sum gives zero and any other NaN.
    const __m128 zero = _mm_setzero_ps();
    const __m128 probe = _mm_mul_ps(_mm_add_ps(sumA, sumB), zero);
    return _mm_movemask_ps(_mm_cmpeq_ps(probe, zero)) == 0xF;
}

#if KESTRUNE_WIDE_KERNELS

// Mono with eight samples a vector, sixteen frames a step into two sums, so that neither waits on
// the other's last addition. Backwards, one permutation puts the eight slots below slot -j in
// frame order.
template <bool Reverse>
[[KESTRUNE_WIDE_PIECE]] inline __m256 wideOldSlots(const float* loop, int32_t j) {
    if constexpr (Reverse) {
        return _mm256_permutevar8x32_ps(_mm256_loadu_ps(loop - j - 7),
                                        _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
    } else {
        return _mm256_loadu_ps(loop + j);
    }
}

// Loop Mix and Dry Mix, eight times each.
struct WideGains {
    __m256 loop;
    __m256 dry;
};

[[KESTRUNE_WIDE_PIECE]] inline WideGains wideGains(float loopMix, float dryMix) {
    return {_mm256_set1_ps(loopMix), _mm256_set1_ps(dryMix)};
}

// Times zero, a finite sum gives zero and any other NaN.
[[KESTRUNE_WIDE_PIECE]] inline bool finiteSum(__m256 a, __m256 b) {
    const __m256 zero = _mm256_setzero_ps();
    const __m256 probe = _mm256_mul_ps(_mm256_add_ps(a, b), zero);
    return _mm256_movemask_ps(_mm256_cmp_ps(probe, zero, _CMP_EQ_OQ)) == 0xFF;
}

// Mono frames j to j+7 into both outputs; returns what they heard.
template <bool Reverse>
[[KESTRUNE_WIDE_PIECE]] inline __m256 playEightMono(const float* loop, const float* in0,
                                                    float* out0, float* out1, int32_t j,
                                                    const WideGains& gains) {
    const __m256 sample = mixing::played(wideOldSlots<Reverse>(loop, j), _mm256_loadu_ps(in0 + j),
                                         gains.loop, gains.dry);
    _mm256_storeu_ps(out0 + j, sample);
    _mm256_storeu_ps(out1 + j, sample);
    return sample;
}

template <bool Reverse>
[[KESTRUNE_WIDE_KERNEL]] bool widePlayMono(const float* loop, const float* in0, const float*,
                                           float* out0, float* out1, int32_t frames, float loopMix,
                                           float dryMix) {
    const WideGains gains = wideGains(loopMix, dryMix);
    __m256 sumA = _mm256_setzero_ps();
    __m256 sumB = _mm256_setzero_ps();
    int32_t j = 0;
    for (; j + 16 <= frames; j += 16) {
        sumA = _mm256_add_ps(sumA, playEightMono<Reverse>(loop, in0, out0, out1, j, gains));
        sumB = _mm256_add_ps(sumB, playEightMono<Reverse>(loop, in0, out0, out1, j + 8, gains));
    }
    // The last frames, fewer than sixteen: a whole vector, then what is left under a mask.
    if (j + 8 <= frames) {
        sumA = _mm256_add_ps(sumA, playEightMono<Reverse>(loop, in0, out0, out1, j, gains));
        j += 8;
    }
    if (j < frames) {
        // Backwards, the frames' slots from the lowest on, the last frame's first.
        const FrameLanes frameLanes = firstFrameLanes(frames - j);
        const __m256i lanes = frameLanes.frames;
        const __m256 old =
            Reverse ? firstLanesReversed(_mm256_maskload_ps(loop - j - (frames - j - 1), lanes),
                                         frameLanes)
                    : _mm256_maskload_ps(loop + j, lanes);
        const __m256 sample =
            mixing::played(old, _mm256_maskload_ps(in0 + j, lanes), gains.loop, gains.dry);
        _mm256_maskstore_ps(out0 + j, lanes, sample);
        _mm256_maskstore_ps(out1 + j, lanes, sample);
        sumB = _mm256_add_ps(sumB, sample);
    }
    return finiteSum(sumA, sumB);
}

// Stereo with eight samples a vector.
template <bool Reverse>
[[KESTRUNE_WIDE_KERNEL]] bool widePlayStereo(const float* loop, const float* in0, const float* in1,
                                             float* out0, float* out1, int32_t frames,
                                             float loopMix, float dryMix) {
    const WideGains gains = wideGains(loopMix, dryMix);
    __m256 sum0 = _mm256_setzero_ps();
    __m256 sum1 = _mm256_setzero_ps();
    int32_t j = 0;
// Two steps a turn: a short block spends less on the loop itself.
#pragma GCC unroll 2
    for (; j + 8 <= frames; j += 8) {
        const auto [old0, old1] = loadStereoSlots<Reverse>(loop, j);
        const __m256 a = mixing::played(old0, _mm256_loadu_ps(in0 + j), gains.loop, gains.dry);
        const __m256 b = mixing::played(old1, _mm256_loadu_ps(in1 + j), gains.loop, gains.dry);
        _mm256_storeu_ps(out0 + j, a);
        _mm256_storeu_ps(out1 + j, b);
        sum0 = _mm256_add_ps(sum0, a);
        sum1 = _mm256_add_ps(sum1, b);
    }
    // The last frames, fewer than eight, under masks.
    if (j < frames) {
        const FrameLanes lanes = firstFrameLanes(frames - j);
        const auto [old0, old1] = loadFirstStereoSlots<Reverse>(loop, j, lanes);
        const __m256 a =
            mixing::played(old0, _mm256_maskload_ps(in0 + j, lanes.frames), gains.loop, gains.dry);
        const __m256 b =
            mixing::played(old1, _mm256_maskload_ps(in1 + j, lanes.frames), gains.loop, gains.dry);
        _mm256_maskstore_ps(out0 + j, lanes.frames, a);
        _mm256_maskstore_ps(out1 + j, lanes.frames, b);
        sum0 = _mm256_add_ps(sum0, a);
        sum1 = _mm256_add_ps(sum1, b);
    }
    return finiteSum(sum0, sum1);
}

#endif

}  // namespace

const UncheckedPlay kUncheckedPlay[2][2][2] = {
    {{playFrames<1, false>, playFrames<1, true>}, {playFrames<2, false>, playFrames<2, true>}},
#if KESTRUNE_WIDE_KERNELS
    {{widePlayMono<false>, widePlayMono<true>}, {widePlayStereo<false>, widePlayStereo<true>}},
#else
    {{playFrames<1, false>, playFrames<1, true>}, {playFrames<2, false>, playFrames<2, true>}},
#endif
};

#else

const UncheckedPlay kUncheckedPlay[2][2][2] = {};

#endif

}  // namespace kestrune
