// The bundle as lilv loads it: a loop saved with lilv into a folder (state.ttl and loop.wav) and
// restored into a new instance plays on the same, bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "tests/lv2/lilv_host.h"

namespace kestrune::lv2_test {
namespace {

constexpr uint32_t kBlock = 512;

std::vector<float> signal(int channels, int64_t start, uint32_t frames) {
    std::vector<float> samples;
    for (uint32_t i = 0; i < frames; ++i) {
        for (int ch = 0; ch < channels; ++ch) {
            samples.push_back(0.3f * std::sin(0.013f * static_cast<float>(start + i) *
                                              static_cast<float>(ch + 1)));
        }
    }
    return samples;
}

// Runs `frames` frames of the signal from `start` on; answers the output.
std::vector<float> play(LilvLoop& loop, std::span<const ScheduledMessage> messages, int64_t start,
                        uint32_t frames) {
    std::vector<float> heard(2 * static_cast<size_t>(frames));
    for (uint32_t done = 0; done < frames; done += kBlock) {
        const uint32_t block = std::min(kBlock, frames - done);
        const std::vector<float> input = signal(loop.channelCount(), start + done, block);
        loop.run(messages, start + done, input.data(), heard.data() + 2 * done, block);
    }
    return heard;
}

class LilvStateTest : public ::testing::TestWithParam<const char*> {};

TEST_P(LilvStateTest, ANewInstanceRestoredFromTheSavedFolderPlaysTheSameLoopAndControls) {
    LilvHost host(KESTRUNE_LV2_BUNDLE);
    LilvLoop saved(host, GetParam());
    saved.setControls(0.5f, 0.8f, 0.25f);
    // A one-second loop, recorded for half a second, reversed and played on.
    const std::vector<ScheduledMessage> phrase{{1, {{0xB0, 127, 1}}},
                                               {300, {{0x90, 67, 90}}},
                                               {22350, {{0x95, 67, 90}}},
                                               {40000, {{0x90, 48, 1}}}};
    play(saved, phrase, 0, 60000);
    saved.deactivate();
    const auto folder = std::filesystem::temp_directory_path() /
                        ("kestrune-lilv-state-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    saved.saveState(folder);
    saved.activate();
    ASSERT_TRUE(std::filesystem::exists(folder / "state.ttl"));
    std::ifstream wav(folder / "loop.wav", std::ios::binary);
    ASSERT_TRUE(wav) << "no loop.wav beside " << (folder / "state.ttl");

    LilvLoop restored(host, GetParam());
    restored.restoreState(folder);
    EXPECT_TRUE(host.log().messages().empty()) << host.log().messages().front();
    const std::vector<float> expected = play(saved, {}, 60000, 2 * 44100);
    const std::vector<float> heard = play(restored, {}, 60000, 2 * 44100);
    EXPECT_EQ(std::memcmp(heard.data(), expected.data(), heard.size() * sizeof(float)), 0);
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Editions, LilvStateTest, ::testing::Values(kMonoUri, kStereoUri));

}  // namespace
}  // namespace kestrune::lv2_test
