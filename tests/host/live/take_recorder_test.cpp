// The take recorder: the frames the audio thread hands it reach the sink whole and in order, and
// when the sink is too slow the blocks that do not fit are left out and counted, never waited for.
#include "host/live/take_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host/common/host_error.h"

namespace kestrune {

namespace {

constexpr size_t kChannels = 2;

// Keeps what it is given; optionally sleeps at each write, or fails.
class KeepingSink : public AudioSink {
public:
    explicit KeepingSink(std::chrono::milliseconds delay = {}, bool failing = false)
        : pause(delay), fails(failing), kept(kChannels) {}

    void write(const float* const* channels, int64_t count) override {
        if (fails) {
            throw HostError("disk full");
        }
        std::this_thread::sleep_for(pause);
        for (size_t ch = 0; ch < kChannels; ++ch) {
            kept[ch].insert(kept[ch].end(), channels[ch], channels[ch] + count);
        }
    }

    std::chrono::milliseconds pause;
    bool fails;
    std::vector<std::vector<float>> kept;
};

// Block `n`: frame i of channel ch holds n * 1000 + i + ch / 4, so that every frame says where it
// came from.
struct Block {
    std::vector<std::vector<float>> samples;
    std::vector<const float*> pointers;

    Block(size_t n, size_t frames) : samples(kChannels, std::vector<float>(frames)) {
        for (size_t ch = 0; ch < kChannels; ++ch) {
            for (size_t i = 0; i < frames; ++i) {
                samples[ch][i] = static_cast<float>(n * 1000 + i) + static_cast<float>(ch) / 4;
            }
            pointers.push_back(samples[ch].data());
        }
    }
};

struct RingShape {
    size_t blockFrames;
    size_t ringFrames;
};

class TakeRecorderShapes : public ::testing::TestWithParam<RingShape> {};

// Blocks through a ring never more than half full: the ring wraps in the middle of blocks. With
// odd sizes the blocks start at every alignment, and the second channel's slots too.
TEST_P(TakeRecorderShapes, WritesEveryBlockInOrderAcrossTheRingsEnd) {
    const auto [frames, ringFrames] = GetParam();
    constexpr size_t kBlocks = 100;
    KeepingSink sink;
    TakeRecorder recorder(sink, kChannels, ringFrames);
    std::vector<std::vector<float>> expected(kChannels);
    for (size_t n = 0; n < kBlocks; ++n) {
        const Block block(n, frames);
        float peak = 0.0f;
        ASSERT_TRUE(recorder.record(block.pointers.data(), frames, peak));
        EXPECT_EQ(peak, block.samples[kChannels - 1].back()) << "block " << n;
        for (size_t ch = 0; ch < kChannels; ++ch) {
            expected[ch].insert(expected[ch].end(), block.samples[ch].begin(),
                                block.samples[ch].end());
        }
        while (recorder.writtenFrames() + ringFrames / 2 < (n + 1) * frames) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    recorder.finish();
    EXPECT_EQ(recorder.lostFrames(), 0u);
    EXPECT_EQ(recorder.writtenFrames(), frames * kBlocks);
    EXPECT_EQ(sink.kept, expected);
}

INSTANTIATE_TEST_SUITE_P(Blocks, TakeRecorderShapes,
                         ::testing::Values(RingShape{96, 1000}, RingShape{37, 1001},
                                           RingShape{3, 101}, RingShape{1, 33}),
                         [](const ::testing::TestParamInfo<RingShape>& info) {
                             return std::to_string(info.param.blockFrames) + "FramesThrough" +
                                    std::to_string(info.param.ringFrames);
                         });

// A sink that takes 30 ms a write against blocks that come every millisecond: the ring overflows.
// What is kept are whole blocks in their order; what is lost is counted; together they are all.
TEST(TakeRecorder, LeavesOutAndCountsTheBlocksThatDoNotFitBehindASlowDisk) {
    constexpr size_t kFrames = 64;
    constexpr size_t kBlocks = 300;
    KeepingSink sink(std::chrono::milliseconds(30));
    TakeRecorder recorder(sink, kChannels, 512);
    uint64_t refused = 0;
    for (size_t n = 0; n < kBlocks; ++n) {
        const Block block(n, kFrames);
        float peak = 0.0f;
        refused += recorder.record(block.pointers.data(), kFrames, peak) ? 0 : kFrames;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    recorder.finish();
    EXPECT_GT(recorder.lostFrames(), 0u) << "the audio thread waited for the disk";
    EXPECT_EQ(recorder.lostFrames(), refused);
    EXPECT_EQ(recorder.lostFrames() + recorder.writtenFrames(), kFrames * kBlocks);
    ASSERT_EQ(sink.kept[0].size(), recorder.writtenFrames());
    size_t previousBlock = 0;
    for (size_t at = 0; at < sink.kept[0].size(); at += kFrames) {
        const auto n = static_cast<size_t>(sink.kept[0][at]) / 1000;
        ASSERT_TRUE(at == 0 || n > previousBlock) << "block " << n << " out of order";
        const Block block(n, kFrames);
        for (size_t ch = 0; ch < kChannels; ++ch) {
            ASSERT_TRUE(std::equal(block.samples[ch].begin(), block.samples[ch].end(),
                                   sink.kept[ch].begin() + static_cast<std::ptrdiff_t>(at)))
                << "block " << n << " not whole";
        }
        previousBlock = n;
    }
}

// The peak measured on the way, with a NaN or an infinity somewhere in a block that starts at an
// odd place in the ring: a NaN counts for nothing, an infinity is the peak, and both are kept as
// they came.
TEST(TakeRecorder, MeasuresTheBlocksPeakAsItCopies) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float odd;
        float peak;
    } cases[] = {{kNaN, 0.75f}, {-kInfinity, kInfinity}, {-2.5f, 2.5f}};
    for (const auto& oddCase : cases) {
        for (const size_t at : {size_t{0}, size_t{2}, size_t{20}, size_t{36}}) {
            KeepingSink sink;
            TakeRecorder recorder(sink, kChannels, 1001);
            const Block lead(0, 3);
            float peak = 0.0f;
            recorder.record(lead.pointers.data(), 3, peak);  // what follows starts unaligned
            Block block(0, 37);
            for (auto& channel : block.samples) {
                std::fill(channel.begin(), channel.end(), -0.75f);
            }
            block.samples[1][at] = oddCase.odd;
            peak = 0.0f;
            ASSERT_TRUE(recorder.record(block.pointers.data(), 37, peak));
            recorder.finish();
            EXPECT_EQ(peak, oddCase.peak) << oddCase.odd << " at " << at;
            ASSERT_EQ(sink.kept[1].size(), 40u);
            EXPECT_EQ(
                std::memcmp(sink.kept[1].data() + 3, block.samples[1].data(), 37 * sizeof(float)),
                0);
        }
    }
}

TEST(TakeRecorder, TellsOfASinkThatFailedWhenFinishing) {
    KeepingSink sink({}, true);
    TakeRecorder recorder(sink, kChannels, 1000);
    const Block block(0, 100);
    float peak = 0.0f;
    recorder.record(block.pointers.data(), 100, peak);
    EXPECT_THROW(recorder.finish(), HostError);
}

}  // namespace

}  // namespace kestrune
