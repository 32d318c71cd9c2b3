#include "loop/unchecked_play.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "loop/mixing_rule.h"
#include "loop/sample_arrays.h"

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

using PlayFrames = bool (*)(const float*, const float*, const float*, float*, float*, int32_t,
                            float, float);

// Indexed by [channels - 1][reverse].
constexpr PlayFrames kPlayFrames[2][2] = {
    {playFrames<1, false>, playFrames<1, true>},
    {playFrames<2, false>, playFrames<2, true>},
};

}  // namespace

bool playUnchecked(int32_t channels, bool reverse, const float* loop, const float* in0,
                   const float* in1, float* out0, float* out1, int32_t frames, float loopMix,
                   float dryMix) {
    if (layoutOf(in0, channels == 2 ? in1 : nullptr, out0, out1, frames) != ArrayLayout::Apart) {
        return false;
    }
    return kPlayFrames[channels - 1][reverse](loop, in0, in1, out0, out1, frames, loopMix, dryMix);
}

#else

bool playUnchecked(int32_t, bool, const float*, const float*, const float*, float*, float*, int32_t,
                   float, float) {
    return false;
}

#endif

}  // namespace kestrune
