// LoopOverview against the lowest and highest samples of each bin computed here sample by sample:
// whole loops of every shape, the bins that writes touched (forwards, backwards, around the end),
// rescans spread over calls within a budget, and the peak of a stretch that played.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "loop/loop_overview.h"
#include "loop/vector_width.h"

namespace kestrune {
namespace {

// The number of bins each channel is split into; the reference helpers below walk exactly this
// many.
constexpr int32_t kBins = LoopOverview::kBins;

// A fixed seed, so every run and both vector widths see the same samples, uniform in [-1, 1).
std::vector<float> noise(int32_t slots, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> loop(static_cast<size_t>(slots));
    for (float& x : loop) {
        x = value(random);
    }
    return loop;
}

// Reference for one bin, computed slot by slot. The bin covers frames [bin*frames/kBins,
// (bin+1)*frames/kBins) with integer division, and channel ch of frame f sits at slot f*channels +
// ch. With 300 frames, bin 0 is [0, 0) and empty, while bin 1 is [0, 1). NaN samples are skipped,
// and an empty or all-NaN bin gives the default Bin.
LoopOverview::Bin expectedBin(const std::vector<float>& loop, int32_t channels, int32_t ch,
                              int32_t bin) {
    // Integer division drops a trailing lone slot, so a 1001-slot stereo loop has 500 frames.
    const int64_t frames = static_cast<int64_t>(loop.size()) / channels;
    // The products are 64-bit so bin*frames cannot overflow.
    const int64_t first = bin * frames / kBins;
    const int64_t end = (bin + 1) * frames / kBins;
    float low = std::numeric_limits<float>::infinity();
    float high = -low;
    for (int64_t f = first; f < end; ++f) {
        const float x = loop[static_cast<size_t>(f * channels + ch)];
        if (!std::isnan(x)) {
            low = std::min(low, x);
            high = std::max(high, x);
        }
    }
    // low > high happens only when every sample was NaN, since low and high start at +inf and
    // -inf.
    return first == end || low > high ? LoopOverview::Bin{} : LoopOverview::Bin{low, high};
}

// Compares with exact equality, since each bound is one of the samples rather than a computed
// value.
void expectBinsOf(const LoopOverview& overview, const std::vector<float>& loop, int32_t channels) {
    for (int32_t ch = 0; ch < channels; ++ch) {
        for (int32_t bin = 0; bin < kBins; ++bin) {
            const LoopOverview::Bin expected = expectedBin(loop, channels, ch, bin);
            ASSERT_EQ(overview.bin(ch, bin).low, expected.low)
                << "channel " << ch << " bin " << bin;
            ASSERT_EQ(overview.bin(ch, bin).high, expected.high)
                << "channel " << ch << " bin " << bin;
        }
    }
}

TEST(LoopOverview, HoldsTheLowestAndHighestSampleOfEachBinForLoopsOfEveryShape) {
    const struct {
        int32_t channels;
        int32_t slots;
    } cases[] = {
        {1, 176400},
        {2, 88200},
        {1, 300},   // fewer frames than bins: some bins hold none
        {2, 1001},  // a stereo loop of an odd length
        {1, 3 * kBins + 7},
        {2, 2 * 8 * 44100},
        {1, 1},
    };
    // With eight samples a vector where the processor has AVX2, and with four.
    for (const bool wide : {true, false}) {
        // useWideVectors returns the width actually taken; where the processor lacks the wide
        // path, the wide pass is skipped.
        if (useWideVectors(wide) != wide) {
            continue;
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.channels << " channels, " << c.slots << " slots, wide " << wide);
            std::vector<float> loop = noise(c.slots, 7);
            // The NaN sits mid-loop, so whichever bin holds it must skip it to match the
            // reference.
            loop[loop.size() / 2] = std::numeric_limits<float>::quiet_NaN();  // passed over
            LoopOverview overview;
            overview.compute(loop, c.channels);
            EXPECT_EQ(overview.frames(), c.slots / c.channels);
            expectBinsOf(overview, loop, c.channels);
        }
    }
    // Leaves the wide setting on for the tests that follow in the same process.
    useWideVectors(true);
}

TEST(LoopOverview, BinOfFrameIsTheBinWhoseFramesHoldIt) {
    for (const int32_t frames : {1, 100, 512, 513, 44100, 176400}) {
        LoopOverview overview;
        overview.invalidateAll(frames, 1);
        // Samples about a thousand frames spread over each length, and every frame of short loops.
        for (int32_t frame = 0; frame < frames; frame += std::max(1, frames / 997)) {
            const int32_t bin = overview.binOfFrame(frame);
            // The bin must be the last one whose first frame is at or below frame.
            ASSERT_LE(overview.firstFrameOf(bin), frame) << frames << " frames, frame " << frame;
            ASSERT_TRUE(bin == kBins - 1 || overview.firstFrameOf(bin + 1) > frame)
                << frames << " frames, frame " << frame;
        }
    }
}

// The writes a looper makes: `frames` frames from slot `from` on, forwards or backwards, new
// values in every slot they pass.
TEST(LoopOverview, AfterWritesItRescansAndMarksUpdatedOnlyTheBinsTheyTouched) {
    const struct {
        int32_t channels;
        int32_t slots;
        int32_t from;
        int32_t frames;
        bool backwards;
    } cases[] = {
        {1, 176400, 1000, 5000, false},     {1, 176400, 174000, 5000, false},  // around the end
        {1, 176400, 3000, 5000, true},                                         // back past 0
        {2, 88200, 2 * 20000, 3000, false}, {2, 88200, 2 * 20000 + 1, 3000, true},
        {2, 1001, 999, 200, false},  // an odd stereo loop, from its lone last slot
        {1, 300, 10, 1000, false},   // more than the whole loop
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.slots << " slots from "
                                        << c.from << (c.backwards ? " backwards" : " forwards"));
        std::vector<float> loop = noise(c.slots, 11);
        LoopOverview overview;
        overview.compute(loop, c.channels);
        // Clears every updated flag that compute set, so only the writes below can set them again.
        overview.clearUpdated({0, kBins});
        int32_t slot = c.from;
        // Scales each written slot by 0.25 so its value changes, walking slots forward or backward
        // with wrap. Afterwards, slot is the one just past the last slot written.
        for (int32_t written = 0; written < c.frames * c.channels; ++written) {
            loop[static_cast<size_t>(slot)] *= 0.25f;
            slot = c.backwards ? (slot == 0 ? c.slots - 1 : slot - 1)
                               : (slot + 1 == c.slots ? 0 : slot + 1);
        }
        // In two pieces, as two blocks note them.
        const int32_t half = c.frames / 2;
        // The slot where the first half ends, moving half*channels slots from from. The backward
        // case is made non-negative before the last modulo: mono 176400 from 3000 backwards with
        // half 2500 gives 500, and forwards from 174000 gives 176500 % 176400 = 100.
        const int32_t middle = c.backwards
                                   ? ((c.from - half * c.channels) % c.slots + c.slots) % c.slots
                                   : (c.from + half * c.channels) % c.slots;
        overview.noteWrite(c.from, half, c.backwards, middle);
        overview.noteWrite(middle, c.frames - half, c.backwards, slot);
        overview.settleWrites();
        EXPECT_TRUE(overview.anyStale());
        // An unlimited budget lets one call finish the whole rescan.
        overview.refresh(loop, std::numeric_limits<int32_t>::max());
        expectBinsOf(overview, loop, c.channels);
        const int32_t frames = c.slots / c.channels;
        // An upper bound on the bins a write can touch: its frames spread over bins, plus slack
        // for partly covered bins at its ends and at the wrap, capped at kBins. For 5000 of 176400
        // frames that is 14 + 3 = 17.
        const int32_t touchedBins =
            std::min<int32_t>(kBins, c.frames * kBins / std::max(frames, 1) + 3);
        int32_t updated = 0;
        // Drains the updated flags run by run, counting bins as it goes.
        while (overview.anyUpdated()) {
            const LoopOverview::BinRun run = overview.firstUpdatedRun(kBins);
            updated += run.count;
            overview.clearUpdated(run);
        }
        EXPECT_GT(updated, 0);
        EXPECT_LE(updated, touchedBins);
    }
}

TEST(LoopOverview, RescansAWholeLoopInStepsWithinTheBudget) {
    const std::vector<float> loop = noise(2 * 32 * 44100, 3);
    LoopOverview overview;
    // Marks every bin stale for a stereo loop of 2822400 slots without scanning it.
    overview.invalidateAll(static_cast<int32_t>(loop.size()), 2);
    const int32_t budget = 16384;
    // One bin's slots plus two, so the bound below lets each call scan up to the budget plus one
    // bin. With 512 bins: 2822400 / (16384 + 5514) is about 128.9, so at least 127 calls are
    // expected.
    const int32_t binSlots = static_cast<int32_t>(loop.size()) / kBins + 2;
    int calls = 0;
    // refresh returns true once nothing is stale; the cap of 1000 calls stops a refresh that never
    // finishes.
    while (!overview.refresh(loop, budget)) {
        ++calls;
        ASSERT_LT(calls, 1000);
    }
    EXPECT_GE(calls, static_cast<int>(loop.size()) / (budget + binSlots) - 1);
    expectBinsOf(overview, loop, 2);
    // After a full rescan every bin is updated, so the first run starts at bin 0 and is cut at the
    // 128 asked for.
    const LoopOverview::BinRun first = overview.firstUpdatedRun(128);
    EXPECT_EQ(first.first, 0);
    EXPECT_EQ(first.count, 128);
}

// peakOfFrames takes a first frame and a count. Frames 100..199 are bin 1, peak |-0.5| = 0.5, and
// frames 200..1199 hold only zeros. A start of -100 wraps to the loop's last 100 frames, which
// make up bin 511.
TEST(LoopOverview, ThePeakOfAStretchIsTheLargestMagnitudeOfItsBins) {
    std::vector<float> loop(51200, 0.0f);  // 100 frames a bin
    loop[150] = -0.5f;                     // bin 1
    loop[51150] = 0.75f;                   // bin 511
    LoopOverview overview;
    overview.compute(loop, 1);
    EXPECT_EQ(overview.peakOfFrames(100, 100), 0.5f);
    EXPECT_EQ(overview.peakOfFrames(200, 1000), 0.0f);
    EXPECT_EQ(overview.peakOfFrames(-100, 300), 0.75f) << "around the end";
    EXPECT_EQ(overview.peakOfFrames(51150, 100), 0.75f);
    EXPECT_EQ(overview.peakOfFrames(0, 100000), 0.75f);
}

}  // namespace
}  // namespace kestrune
