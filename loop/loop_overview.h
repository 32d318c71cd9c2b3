// A waveform overview of a loop: kBins bins spread evenly over its frames, with the lowest and
// the highest sample of each bin, per channel. It knows no plug-in interface: the LV2 edition
// keeps one up to date for its reports and its mixer-strip picture, and a host can compute one
// for any loop.
//
// Bin b holds frames [b * frames / kBins, (b + 1) * frames / kBins): every bin but those of a loop
// shorter than kBins frames holds at least one frame; a bin without frames reads 0 and 0.
//
// Kept up to date in small steps, so that the audio thread never does much at once: what changed
// marks bins stale (the whole loop, or the frames that recording wrote), refresh() rescans stale
// bins within a budget of samples, and each rescanned bin is marked updated until the reader of
// updates (the notify port) takes it.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "loop/vector_width.h"

namespace kestrune {

class LoopOverview {
public:
    static constexpr int32_t kBins = 512;
    static constexpr int32_t kMaxChannels = 2;

    struct Bin {
        float low = 0.0f;
        float high = 0.0f;
    };
    // Consecutive bins [first, first + count).
    struct BinRun {
        int32_t first = 0;
        int32_t count = 0;
    };

    // The whole overview of `loop` (all channels' slots interleaved) at once.
    void compute(std::span<const float> loop, int32_t channels);

    // The loop has a new shape or content as a whole: every bin is stale (and none updated until
    // it is rescanned).
    void invalidateAll(int32_t slots, int32_t channels);
    // Frames were written from slot `fromSlot` on, `frames` of them, forwards or backwards,
    // wrapping at the loop's end. Cheap: only remembered here, and turned into stale bins by
    // settleWrites(). A write that does not continue the last one settles that one first.
    void noteWrite(int32_t fromSlot, int32_t frames, bool backwards, int32_t nextSlot) {
        if (pendingFrames > 0 && (fromSlot != pendingNext || backwards != pendingBackwards)) {
            settleWrites();
        }
        if (pendingFrames == 0) {
            pendingFrom = fromSlot;
            pendingBackwards = backwards;
        }
        pendingFrames += frames;
        pendingNext = nextSlot;
    }
    // Marks the bins of the writes noted since the last call stale.
    void settleWrites();

    // Rescans stale bins in `loop` (the same loop invalidateAll described) until `budgetSlots`
    // samples have been read (at least one bin, when any is stale). True when none is left.
    bool refresh(std::span<const float> loop, int32_t budgetSlots);
    bool anyStale() const { return staleCount > 0; }

    // Every bin counts as updated: the whole overview is sent again.
    void markAllUpdated() { setAll(updated, updatedCount); }
    bool anyUpdated() const { return updatedCount > 0; }
    // The first run of updated bins, at most `maxBins` long ({0, 0} when there is none).
    BinRun firstUpdatedRun(int32_t maxBins) const;
    void clearUpdated(BinRun run);

    Bin bin(int32_t channel, int32_t index) const {
        return bins[static_cast<size_t>(channel)][static_cast<size_t>(index)];
    }
    // The largest magnitude in the bins that hold frames [first, first + count), around the end
    // of the loop where they pass it (`first` may be negative): the level of a stretch that
    // played, to the nearest bin.
    float peakOfFrames(int64_t first, int64_t count) const;

    int32_t channels() const { return channelCount; }
    int32_t frames() const { return frameCount; }
    // The bin that holds `frame` (0 <= frame < frames()).
    int32_t binOfFrame(int32_t frame) const;
    int32_t firstFrameOf(int32_t bin) const;

private:
    using BinSet = std::array<uint64_t, kBins / 64>;

    void scanBin(std::span<const float> loop, int32_t index);
    float peakOfBins(int32_t firstBin, int32_t lastBin) const;
    void markStale(int32_t firstBin, int32_t lastBin);
    static bool test(const BinSet& set, int32_t index) {
        return ((set[static_cast<size_t>(index / 64)] >> (index % 64)) & 1u) != 0;
    }
    static void set(BinSet& set, int32_t& count, int32_t index);
    static void reset(BinSet& set, int32_t& count, int32_t index);
    static void setAll(BinSet& set, int32_t& count);
    static int32_t firstSet(const BinSet& set, int32_t from);

    std::array<std::array<Bin, kBins>, kMaxChannels> bins{};
    int32_t channelCount = 1;
    int32_t frameCount = 0;
    BinSet stale{};
    int32_t staleCount = 0;
    int32_t nextStale = 0;  // where the next refresh goes on looking
    BinSet updated{};
    int32_t updatedCount = 0;
    // The writes not yet settled.
    int32_t pendingFrom = 0;
    int32_t pendingFrames = 0;
    int32_t pendingNext = 0;
    bool pendingBackwards = false;
    // Whether scans take eight samples a vector (vector_width.h).
    bool wideKernels = wideVectors();
};

}  // namespace kestrune
