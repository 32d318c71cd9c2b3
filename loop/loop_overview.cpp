#include "loop/loop_overview.h"

#include <algorithm>
#include <bit>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "loop/vector_width.h"

#if KESTRUNE_WIDE_KERNELS
#include <immintrin.h>
#endif

namespace kestrune {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The lowest and highest sample of each channel so far; a channel without a number keeps
// infinity and minus infinity.
struct Extremes {
    float low[2] = {kInfinity, kInfinity};
    float high[2] = {-kInfinity, -kInfinity};

    // Lane k of `lanes` holds channel k % 2 in stereo (every group of lanes starts on channel 0).
    void take(const float* lows, const float* highs, int lanes, int32_t channels) {
        for (int lane = 0; lane < lanes; ++lane) {
            const int ch = channels == 2 ? lane % 2 : 0;
            low[ch] = std::min(low[ch], lows[lane]);
            high[ch] = std::max(high[ch], highs[lane]);
        }
    }
};

// Takes `count` interleaved slots from `slots` on, whose first slot is channel 0, into `e`. A
// sample that is not a number is passed over.
void takeSlots(const float* slots, int32_t count, int32_t channels, Extremes& e) {
    int32_t i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    // Four slots a vector: lanes 0 and 2 hold channel 0 in stereo, 1 and 3 channel 1. Four
    // vectors at a time, each into accumulators of its own, so that the minima and maxima do not
    // wait on one another. With a NaN in x, min and max give their second operand: the lane
    // keeps its value.
    __m128 lows4[4];
    __m128 highs4[4];
    for (int k = 0; k < 4; ++k) {
        lows4[k] = _mm_set1_ps(kInfinity);
        highs4[k] = _mm_set1_ps(-kInfinity);
    }
    for (; i + 16 <= count; i += 16) {
        for (int k = 0; k < 4; ++k) {
            const __m128 x = _mm_loadu_ps(slots + i + 4 * k);
            lows4[k] = _mm_min_ps(x, lows4[k]);
            highs4[k] = _mm_max_ps(x, highs4[k]);
        }
    }
    for (; i + 4 <= count; i += 4) {
        const __m128 x = _mm_loadu_ps(slots + i);
        lows4[0] = _mm_min_ps(x, lows4[0]);
        highs4[0] = _mm_max_ps(x, highs4[0]);
    }
    alignas(16) float lowOf[4];
    alignas(16) float highOf[4];
    _mm_store_ps(lowOf, _mm_min_ps(_mm_min_ps(lows4[0], lows4[1]), _mm_min_ps(lows4[2], lows4[3])));
    _mm_store_ps(highOf,
                 _mm_max_ps(_mm_max_ps(highs4[0], highs4[1]), _mm_max_ps(highs4[2], highs4[3])));
    e.take(lowOf, highOf, 4, channels);
#endif
    for (; i < count; ++i) {
        const int ch = channels == 2 ? i % 2 : 0;
        const float x = slots[i];
        e.low[ch] = x < e.low[ch] ? x : e.low[ch];
        e.high[ch] = x > e.high[ch] ? x : e.high[ch];
    }
}

#if KESTRUNE_WIDE_KERNELS
// The same with eight slots a vector, as many whole groups of 32 slots as `count` holds; returns
// how many slots it took.
[[KESTRUNE_WIDE_KERNEL]] int32_t takeSlotsWide(const float* slots, int32_t count, int32_t channels,
                                               Extremes& e) {
    __m256 lows8[4];
    __m256 highs8[4];
    for (int k = 0; k < 4; ++k) {
        lows8[k] = _mm256_set1_ps(kInfinity);
        highs8[k] = _mm256_set1_ps(-kInfinity);
    }
    int32_t i = 0;
    for (; i + 32 <= count; i += 32) {
        for (int k = 0; k < 4; ++k) {
            const __m256 x = _mm256_loadu_ps(slots + i + 8 * k);
            lows8[k] = _mm256_min_ps(x, lows8[k]);
            highs8[k] = _mm256_max_ps(x, highs8[k]);
        }
    }
    alignas(32) float lowOf[8];
    alignas(32) float highOf[8];
    _mm256_store_ps(
        lowOf, _mm256_min_ps(_mm256_min_ps(lows8[0], lows8[1]), _mm256_min_ps(lows8[2], lows8[3])));
    _mm256_store_ps(highOf, _mm256_max_ps(_mm256_max_ps(highs8[0], highs8[1]),
                                          _mm256_max_ps(highs8[2], highs8[3])));
    e.take(lowOf, highOf, 8, channels);
    return i;
}
#endif

// The lowest and highest sample of each channel among `count` interleaved slots from `slots`
// on, whose first slot is channel 0. A sample that is not a number is passed over; a channel
// without a number reads 0 and 0.
void scanSlots(const float* slots, int32_t count, int32_t channels, bool wide, float* lows,
               float* highs) {
    Extremes e;
    int32_t taken = 0;
#if KESTRUNE_WIDE_KERNELS
    if (wide) {
        taken = takeSlotsWide(slots, count, channels, e);
    }
#else
    (void)wide;
#endif
    // What the wide run left begins on channel 0: it took a multiple of 32 slots.
    takeSlots(slots + taken, count - taken, channels, e);
    for (int ch = 0; ch < channels; ++ch) {
        const bool found = e.low[ch] <= e.high[ch];
        lows[ch] = found ? e.low[ch] : 0.0f;
        highs[ch] = found ? e.high[ch] : 0.0f;
    }
}

}  // namespace

void LoopOverview::compute(std::span<const float> loop, int32_t channels) {
    invalidateAll(static_cast<int32_t>(loop.size()), channels);
    refresh(loop, std::numeric_limits<int32_t>::max());
}

void LoopOverview::invalidateAll(int32_t slots, int32_t channels) {
    channelCount = channels == 2 ? 2 : 1;
    frameCount = std::max(slots, 0) / channelCount;
    pendingFrames = 0;
    setAll(stale, staleCount);
    nextStale = 0;
    // What was updated but not yet taken belongs to the old loop: each bin is updated again
    // when it is rescanned.
    updated.fill(0);
    updatedCount = 0;
}

int32_t LoopOverview::binOfFrame(int32_t frame) const {
    // The last bin whose first frame, b * frames / kBins, is at or before `frame`.
    const int64_t bin = ((int64_t{frame} + 1) * kBins + frameCount - 1) / frameCount - 1;
    return static_cast<int32_t>(std::clamp<int64_t>(bin, 0, kBins - 1));
}

int32_t LoopOverview::firstFrameOf(int32_t bin) const {
    return static_cast<int32_t>(int64_t{bin} * frameCount / kBins);
}

// Slots and frames need not line up: a stereo loop of an odd length starts its second pass on
// channel 1. The frames a write touched are widened by one on each side, which marks at most a
// bin more than needed and never one less.
void LoopOverview::settleWrites() {
    const int32_t frames = pendingFrames;
    pendingFrames = 0;
    if (frames <= 0 || frameCount == 0) {
        return;
    }
    const int32_t from = std::min(pendingFrom / channelCount, frameCount - 1);
    const int64_t count = std::min<int64_t>(int64_t{frames} + 2, frameCount);
    if (count >= frameCount) {
        markStale(0, kBins - 1);
        return;
    }
    const int64_t first = pendingBackwards ? from - count + 2 : from - 1;
    const int64_t last = first + count - 1;
    const auto wrappedFrame = [&](int64_t frame) {
        return static_cast<int32_t>((frame % frameCount + frameCount) % frameCount);
    };
    const int32_t firstBin = binOfFrame(wrappedFrame(first));
    const int32_t lastBin = binOfFrame(wrappedFrame(last));
    if (first >= 0 && last < frameCount) {
        markStale(firstBin, lastBin);
    } else {
        markStale(firstBin, kBins - 1);
        markStale(0, lastBin);
    }
}

bool LoopOverview::refresh(std::span<const float> loop, int32_t budgetSlots) {
    if (static_cast<int64_t>(loop.size()) / channelCount != frameCount) {
        invalidateAll(static_cast<int32_t>(loop.size()), channelCount);
    }
    int64_t read = 0;
    while (staleCount > 0 && read < budgetSlots) {
        int32_t index = firstSet(stale, nextStale);
        if (index < 0) {
            index = firstSet(stale, 0);
        }
        scanBin(loop, index);
        reset(stale, staleCount, index);
        set(updated, updatedCount, index);
        read += int64_t{firstFrameOf(index + 1) - firstFrameOf(index)} * channelCount + 1;
        nextStale = index + 1 < kBins ? index + 1 : 0;
    }
    return staleCount == 0;
}

void LoopOverview::scanBin(std::span<const float> loop, int32_t index) {
    const int32_t first = firstFrameOf(index);
    const int32_t end = index + 1 < kBins ? firstFrameOf(index + 1) : frameCount;
    float lows[kMaxChannels]{};
    float highs[kMaxChannels]{};
    scanSlots(loop.data() + int64_t{first} * channelCount, (end - first) * channelCount,
              channelCount, wideKernels, lows, highs);
    for (int32_t ch = 0; ch < channelCount; ++ch) {
        bins[static_cast<size_t>(ch)][static_cast<size_t>(index)] = {lows[ch], highs[ch]};
    }
}

float LoopOverview::peakOfFrames(int64_t first, int64_t count) const {
    if (frameCount == 0 || count <= 0) {
        return 0.0f;
    }
    if (count >= frameCount) {
        return peakOfBins(0, kBins - 1);
    }
    const auto wrappedFrame = [&](int64_t frame) {
        return static_cast<int32_t>((frame % frameCount + frameCount) % frameCount);
    };
    const int64_t last = first + count - 1;
    const int32_t firstBin = binOfFrame(wrappedFrame(first));
    const int32_t lastBin = binOfFrame(wrappedFrame(last));
    if (first >= 0 && last < frameCount) {
        return peakOfBins(firstBin, lastBin);
    }
    return std::max(peakOfBins(firstBin, kBins - 1), peakOfBins(0, lastBin));
}

float LoopOverview::peakOfBins(int32_t firstBin, int32_t lastBin) const {
    float peak = 0.0f;
    for (int32_t ch = 0; ch < channelCount; ++ch) {
        for (int32_t index = firstBin; index <= lastBin; ++index) {
            const Bin& of = bins[static_cast<size_t>(ch)][static_cast<size_t>(index)];
            peak = std::max({peak, -of.low, of.high});
        }
    }
    return peak;
}

LoopOverview::BinRun LoopOverview::firstUpdatedRun(int32_t maxBins) const {
    const int32_t first = firstSet(updated, 0);
    if (first < 0) {
        return {};
    }
    int32_t count = 1;
    while (count < maxBins && first + count < kBins && test(updated, first + count)) {
        ++count;
    }
    return {first, count};
}

void LoopOverview::clearUpdated(BinRun run) {
    for (int32_t index = run.first; index < run.first + run.count; ++index) {
        reset(updated, updatedCount, index);
    }
}

void LoopOverview::markStale(int32_t firstBin, int32_t lastBin) {
    for (int32_t index = firstBin; index <= lastBin; ++index) {
        set(stale, staleCount, index);
    }
}

void LoopOverview::set(BinSet& set, int32_t& count, int32_t index) {
    uint64_t& word = set[static_cast<size_t>(index / 64)];
    const uint64_t bit = uint64_t{1} << (index % 64);
    count += (word & bit) == 0 ? 1 : 0;
    word |= bit;
}

void LoopOverview::reset(BinSet& set, int32_t& count, int32_t index) {
    uint64_t& word = set[static_cast<size_t>(index / 64)];
    const uint64_t bit = uint64_t{1} << (index % 64);
    count -= (word & bit) != 0 ? 1 : 0;
    word &= ~bit;
}

void LoopOverview::setAll(BinSet& set, int32_t& count) {
    set.fill(~uint64_t{0});
    count = kBins;
}

// The first set bit at or after `from`, or -1.
int32_t LoopOverview::firstSet(const BinSet& set, int32_t from) {
    for (int32_t word = from / 64; word < static_cast<int32_t>(set.size()); ++word) {
        uint64_t bits = set[static_cast<size_t>(word)];
        if (word == from / 64) {
            bits &= ~uint64_t{0} << (from % 64);
        }
        if (bits != 0) {
            return word * 64 + std::countr_zero(bits);
        }
    }
    return -1;
}

}  // namespace kestrune
