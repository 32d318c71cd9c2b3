// The LV2 editions, loaded by lilv, against the VST 2 plug-in driven through kestrune's block
// runner: the same MIDI commands at the same frames, the same gains and input give the same
// output, bit for bit, mono and stereo, whatever the block size on either side.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "host/plugin/plugin.h"
#include "host/render/block_runner.h"
#include "tests/lv2/lilv_host.h"

namespace kestrune::lv2_test {
namespace {

constexpr int64_t kFrames = 3 * 44100;

struct Gains {
    float feedback;
    float loopMix;
    float dryMix;
};

struct Scenario {
    const char* name;
    Gains gains;
    std::vector<ScheduledMessage> messages;
};

ScheduledMessage at(int64_t frame, uint8_t status, uint8_t data1, uint8_t data2) {
    return {frame, {{status, data1, data2}}};
}

// Commands start after frame 0: the VST 2 plug-in counts its channels when its first block
// comes, so a command before any audio sizes its loop for one channel (see the last test).
const Scenario kScenarios[]{
    {"record, overdub with the pedal and play",
     {0.95f, 1.0f, 0.0f},
     {at(1, 0xB0, 127, 1), at(200, 0x90, 67, 100), at(30000, 0x80, 67, 0), at(30000, 0x90, 67, 64),
      at(50000, 0xB0, 64, 127), at(70001, 0xB0, 64, 0)}},
    {"every command, on several channels, some at one frame",
     {0.7f, 0.9f, 0.4f},
     {at(3, 0xB0, 127, 2), at(10, 0x93, 67, 100), at(20000, 0x90, 48, 1), at(30001, 0x9F, 55, 127),
      at(40000, 0x90, 75, 100), at(45000, 0x90, 82, 100), at(50000, 0x90, 84, 100),
      at(50000, 0x90, 84, 100), at(60000, 0x91, 87, 100), at(70000, 0x90, 91, 100),
      at(80000, 0x90, 72, 100), at(85000, 0x90, 55, 100), at(90000, 0x90, 36, 0),
      at(90001, 0x80, 36, 0), at(90002, 0xB0, 120, 0), at(100000, 0x90, 36, 100),
      at(110000, 0xB0, 127, 0), at(110000, 0x90, 67, 100), at(120000, 0x90, 48, 100)}},
    {"a short loop overdubbed past unity feedback",
     {1.5f, 0.5f, 1.0f},
     {at(1, 0xB0, 127, 1), at(2, 0x90, 67, 100), at(44100 + 7, 0x90, 82, 100),
      at(66000, 0x90, 87, 100), at(100000, 0x90, 67, 100)}},
};

float sample(int ch, int64_t frame) {
    const auto t = static_cast<float>(frame);
    const float tone = 0.3f * std::sin(0.0131f * t * static_cast<float>(ch + 1));
    const auto noise =
        static_cast<float>((frame * 2654435761u + static_cast<uint64_t>(ch) * 97u) % 1000u) /
        5000.0f;
    return tone + noise - 0.1f;
}

// Interleaved output of the whole run: frames x 2.
using Output = std::vector<float>;

Output renderLv2(const char* uri, const Scenario& scenario, uint32_t blockSize) {
    LilvHost host(KESTRUNE_LV2_BUNDLE);
    LilvLoop loop(host, uri);
    loop.setControls(scenario.gains.feedback, scenario.gains.loopMix, scenario.gains.dryMix);
    const int channels = loop.channelCount();
    Output output(2 * kFrames);
    std::vector<float> input(static_cast<size_t>(channels) * blockSize);
    for (int64_t start = 0; start < kFrames; start += blockSize) {
        const auto frames = static_cast<uint32_t>(std::min<int64_t>(blockSize, kFrames - start));
        for (uint32_t i = 0; i < frames; ++i) {
            for (int ch = 0; ch < channels; ++ch) {
                input[i * static_cast<uint32_t>(channels) + static_cast<uint32_t>(ch)] =
                    sample(ch, start + i);
            }
        }
        loop.run(scenario.messages, start, input.data(), output.data() + 2 * start, frames);
    }
    return output;
}

Output renderVst(int channels, const Scenario& scenario, uint32_t blockSize) {
    Plugin plugin(KESTRUNE_PLUGIN_PATH);
    plugin.configure(44100.0f, static_cast<int32_t>(blockSize));
    plugin.connectInputs(channels);
    plugin.setParameter(0, scenario.gains.feedback);
    plugin.setParameter(1, scenario.gains.loopMix);
    plugin.setParameter(2, scenario.gains.dryMix);
    plugin.start();
    BlockRunner runner(plugin, static_cast<size_t>(channels), scenario.messages.size());
    std::array<std::vector<float>, 2> inputs{std::vector<float>(blockSize),
                                             std::vector<float>(blockSize)};
    std::array<std::vector<float>, 2> outputs{std::vector<float>(blockSize),
                                              std::vector<float>(blockSize)};
    std::array<float*, 2> inputPointers{inputs[0].data(), inputs[1].data()};
    std::array<float*, 2> outputPointers{outputs[0].data(), outputs[1].data()};
    Output output(2 * kFrames);
    const std::span<const ScheduledMessage> messages(scenario.messages);
    size_t first = 0;
    for (int64_t start = 0; start < kFrames; start += blockSize) {
        const auto frames = static_cast<uint32_t>(std::min<int64_t>(blockSize, kFrames - start));
        for (int ch = 0; ch < channels; ++ch) {
            for (uint32_t i = 0; i < frames; ++i) {
                inputs[ch][i] = sample(ch, start + i);
            }
        }
        size_t last = first;
        while (last < messages.size() && messages[last].frame < start + frames) {
            ++last;
        }
        runner.run(messages.subspan(first, last - first), start, inputPointers.data(),
                   outputPointers.data(), frames);
        first = last;
        for (uint32_t i = 0; i < frames; ++i) {
            output[2 * (start + i)] = outputs[0][i];
            output[2 * (start + i) + 1] = outputs[1][i];
        }
    }
    plugin.stop();
    return output;
}

// The first frame and channel where two renders part, or -1.
int64_t firstDifference(const Output& a, const Output& b) {
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0) {
            return static_cast<int64_t>(i);
        }
    }
    return -1;
}

TEST(Lv2AgainstVst2, TheSameCommandsAtTheSameFramesSoundTheSameAtAnyBlockSize) {
    for (const Scenario& scenario : kScenarios) {
        for (const auto& [uri, channels] : {std::pair{kMonoUri, 1}, std::pair{kStereoUri, 2}}) {
            const Output reference = renderVst(channels, scenario, 512);
            double loudest = 0.0;
            for (const float x : reference) {
                loudest = std::max(loudest, std::fabs(static_cast<double>(x)));
            }
            ASSERT_GT(loudest, 0.1) << scenario.name << ": the reference is silent";
            for (const uint32_t blockSize : {1u, 64u, 333u, 4096u}) {
                SCOPED_TRACE(std::string(scenario.name) + ", " + uri + ", blocks of " +
                             std::to_string(blockSize));
                const int64_t lv2 = firstDifference(renderLv2(uri, scenario, blockSize), reference);
                EXPECT_EQ(lv2, -1)
                    << "the LV2 edition parts at frame " << lv2 / 2 << ", output " << lv2 % 2;
                if (blockSize != 1) {
                    const int64_t vst =
                        firstDifference(renderVst(channels, scenario, blockSize), reference);
                    EXPECT_EQ(vst, -1) << "the VST 2 plug-in parts at frame " << vst / 2;
                }
            }
        }
    }
}

// The stereo edition loops two channels from its first frame: a one-second loop set before any
// audio is a second of stereo. (The VST 2 plug-in learns its channel count from its first block,
// so the same command before any audio gives it a loop sized for one channel: half a second.)
TEST(Lv2AgainstVst2, TheStereoEditionIsStereoFromItsFirstFrame) {
    const Scenario scenario{"record from frame 0",
                            {0.95f, 1.0f, 0.0f},
                            {at(0, 0xB0, 127, 1), at(0, 0x90, 67, 100), at(4410, 0x90, 67, 100)}};
    const Output heard = renderLv2(kStereoUri, scenario, 256);
    for (int64_t frame = 0; frame < 4000; ++frame) {
        const double level = frame < 200 ? 0.005 * static_cast<double>(frame + 1) : 1.0049993;
        for (int ch = 0; ch < 2; ++ch) {
            const float recorded = static_cast<float>(level) * sample(ch, frame);
            ASSERT_NEAR(heard[2 * (44100 + frame) + static_cast<size_t>(ch)], recorded, 1e-6)
                << "frame " << frame << ", channel " << ch << " one second later";
            ASSERT_EQ(heard[2 * (22050 + frame) + static_cast<size_t>(ch)], 0.0f)
                << "frame " << frame << " came back after half a second";
        }
    }
}

}  // namespace
}  // namespace kestrune::lv2_test
