// Loop slots as vectors of eight samples in frame order, for kernels compiled for AVX2: the slots
// of eight stereo frames as one vector per channel, and back, and the last frames of a run, fewer
// than eight, under masks. Frame j of channel ch is slot 2j + ch forwards and -(2j + ch)
// backwards, so sixteen slots in a row hold eight frames of both channels.
#pragma once

#include <cstdint>

#include "loop/vector_width.h"

#if KESTRUNE_WIDE_KERNELS
#include <immintrin.h>

namespace kestrune {

// Where the sixteen slots of frames j to j+7 begin.
template <bool Reverse>
[[KESTRUNE_WIDE_PIECE]] inline const float* firstOfSixteenSlots(const float* loop, int32_t j) {
    return Reverse ? loop - 2 * j - 15 : loop + 2 * j;
}

// Two shuffles part the channels (the even slots and the odd ones, in a scrambled frame order),
// one permutation each puts their frames in order. Backwards, channel 1 has the even slots and
// the order is reversed.
struct StereoSamples {
    __m256 channel0;
    __m256 channel1;
};

// The two channels of sixteen slots as they lie in memory, in two vectors.
[[KESTRUNE_WIDE_PIECE]] inline StereoSamples partChannels(__m256 low, __m256 high, bool reverse) {
    const __m256 even = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
    const __m256 odd = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
    const __m256i order = reverse ? _mm256_setr_epi32(7, 6, 3, 2, 5, 4, 1, 0)
                                  : _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
    return {_mm256_permutevar8x32_ps(reverse ? odd : even, order),
            _mm256_permutevar8x32_ps(reverse ? even : odd, order)};
}

template <bool Reverse>
[[KESTRUNE_WIDE_PIECE]] inline StereoSamples loadStereoSlots(const float* loop, int32_t j) {
    const float* const slots = firstOfSixteenSlots<Reverse>(loop, j);
    return partChannels(_mm256_loadu_ps(slots), _mm256_loadu_ps(slots + 8), Reverse);
}

// The lanes of the first `frames` frames (fewer than eight): of the frames themselves, and of
// their slots among sixteen in a row from the lowest of them on (the low eight, the high eight).
struct FrameLanes {
    int32_t count;
    __m256i frames;
    __m256i lowSlots;
    __m256i highSlots;
};

[[KESTRUNE_WIDE_PIECE]] inline FrameLanes firstFrameLanes(int32_t frames) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i slots = _mm256_set1_epi32(2 * frames);
    return {frames, _mm256_cmpgt_epi32(_mm256_set1_epi32(frames), lane),
            _mm256_cmpgt_epi32(slots, lane),
            _mm256_cmpgt_epi32(slots, _mm256_add_epi32(lane, _mm256_set1_epi32(8)))};
}

// The first frames' samples in lanes 0 on from samples that hold them from the last frame down:
// the first `count` lanes reversed, the others 0.
[[KESTRUNE_WIDE_PIECE]] inline __m256 firstLanesReversed(__m256 samples, const FrameLanes& lanes) {
    const __m256i order = _mm256_sub_epi32(_mm256_set1_epi32(lanes.count - 1),
                                           _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    return _mm256_and_ps(_mm256_permutevar8x32_ps(samples, order),
                         _mm256_castsi256_ps(lanes.frames));
}

// The same for the first frames only; the other lanes read 0. Only the frames' own slots are
// read, from the lowest of them on: backwards that is the last frame's channel 1, and the frames
// come out in reverse, with the channels swapped.
template <bool Reverse>
[[KESTRUNE_WIDE_PIECE]] inline StereoSamples loadFirstStereoSlots(const float* loop, int32_t j,
                                                                  const FrameLanes& lanes) {
    const float* const lowest = Reverse ? loop - 2 * j - (2 * lanes.count - 1) : loop + 2 * j;
    const StereoSamples inSlotOrder =
        partChannels(_mm256_maskload_ps(lowest, lanes.lowSlots),
                     _mm256_maskload_ps(lowest + 8, lanes.highSlots), false);
    if constexpr (Reverse) {
        return {firstLanesReversed(inSlotOrder.channel1, lanes),
                firstLanesReversed(inSlotOrder.channel0, lanes)};
    } else {
        return inSlotOrder;
    }
}

// The inverse: frames j to j+7 of both channels back into their sixteen slots. Backwards the
// slots run from frame j+7's channel 1 up to frame j's channel 0: the forward layout of the
// reversed frames with the channels swapped.
template <bool Reverse>
[[KESTRUNE_WIDE_PIECE]] inline void storeStereoSlots(float* loop, int32_t j, __m256 new0,
                                                     __m256 new1) {
    const __m256i reversed = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    const __m256 first = Reverse ? _mm256_permutevar8x32_ps(new1, reversed) : new0;
    const __m256 second = Reverse ? _mm256_permutevar8x32_ps(new0, reversed) : new1;
    // Frames 0, 1 | 4, 5 and 2, 3 | 6, 7, each frame's pair in slot order.
    const __m256 early = _mm256_unpacklo_ps(first, second);
    const __m256 late = _mm256_unpackhi_ps(first, second);
    float* const slots = Reverse ? loop - 2 * j - 15 : loop + 2 * j;
    _mm256_storeu_ps(slots, _mm256_permute2f128_ps(early, late, 0x20));
    _mm256_storeu_ps(slots + 8, _mm256_permute2f128_ps(early, late, 0x31));
}

}  // namespace kestrune

#endif
