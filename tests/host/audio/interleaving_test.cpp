// Moving samples between interleaved and per-channel arrays: every channel count has its own
// loop (mono and stereo a fixed one), and each must put every sample in its place, from any
// offset, for any number of frames, touching nothing else.
#include "host/audio/interleaving.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrune {

namespace {

constexpr int64_t kFrames = 37;  // not a whole number of vectors
constexpr int64_t kOffset = 5;
constexpr float kUntouched = -1.0f;

float sampleOf(size_t channel, int64_t frame) {
    return static_cast<float>(channel * 1000) + static_cast<float>(frame);
}

class Interleaving : public testing::TestWithParam<size_t> {};

TEST_P(Interleaving, PutsEverySampleInItsPlaceAndNothingElse) {
    const size_t channelCount = GetParam();
    std::vector<std::vector<float>> separate(channelCount,
                                             std::vector<float>(kOffset + kFrames + 1, kUntouched));
    std::vector<float*> pointers;
    for (size_t ch = 0; ch < channelCount; ++ch) {
        for (int64_t i = 0; i < kFrames; ++i) {
            separate[ch][static_cast<size_t>(kOffset + i)] = sampleOf(ch, i);
        }
        pointers.push_back(separate[ch].data());
    }
    std::vector<float> interleaved(static_cast<size_t>(kFrames) * channelCount + 1, kUntouched);
    interleave(pointers.data(), kOffset, channelCount, interleaved.data(), kFrames);
    for (int64_t i = 0; i < kFrames; ++i) {
        for (size_t ch = 0; ch < channelCount; ++ch) {
            ASSERT_EQ(interleaved[static_cast<size_t>(i) * channelCount + ch], sampleOf(ch, i))
                << "frame " << i << ", channel " << ch;
        }
    }
    EXPECT_EQ(interleaved.back(), kUntouched);

    std::vector<std::vector<float>> back(channelCount,
                                         std::vector<float>(kOffset + kFrames + 1, kUntouched));
    std::vector<float*> backPointers;
    for (auto& channel : back) {
        backPointers.push_back(channel.data());
    }
    deinterleave(interleaved.data(), channelCount, backPointers.data(), kOffset, kFrames);
    EXPECT_EQ(back, separate);
}

INSTANTIATE_TEST_SUITE_P(Channels, Interleaving, testing::Values(1u, 2u, 3u, 6u));

}  // namespace

}  // namespace kestrune
