// The audio path against a model that applies the frame rule one slot at a time, as plainly as
// it can be written: any block, any state, the same outputs and the same loop, bit for bit. Some
// blocks carry NaN and infinities, and some are processed in place, as hosts do, or with an
// output written over the other channel's input, which frame by frame is written before read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "loop/loop_effect.h"
#include "loop/vector_width.h"
#include "tests/loop/looper_probe.h"

namespace kestrune {

namespace {

struct ModelState {
    std::vector<float> loop;
    int32_t position = 0;
    float level = 0.0f;
    bool recording = false;
    bool reverse = false;
};

void modelBlock(ModelState& s, int channels, const float* const* in, float* const* out,
                int32_t frames, float feedback, float loopMix, float dryMix) {
    const auto length = static_cast<int32_t>(s.loop.size());
    for (int32_t i = 0; i < frames; ++i) {
        for (int ch = 0; ch < channels; ++ch) {
            float x = in[ch][i];
            x = std::isfinite(x) ? x : 0.0f;
            float& slot = s.loop[static_cast<size_t>(s.position)];
            out[ch][i] = loopMix * slot + dryMix * x;
            if (s.recording) {
                if (ch == 0 && s.level < 1.0f) {
                    s.level += 0.005f;
                }
                slot = x * s.level + feedback * slot;
            } else if (ch == 0 && s.level > 0.0f) {
                s.level -= 0.005f;
                slot = s.level * x + feedback * slot;
            }
            s.position = (s.position + (s.reverse ? -1 : 1) + length) % length;
        }
        if (channels == 1) {
            out[1][i] = out[0][i];
        }
    }
}

// Values no host should send; the audio path takes each as silence.
void sprinkleNonFinite(std::vector<std::vector<float>>& in, std::mt19937& random) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const float nonFinite[] = {std::numeric_limits<float>::quiet_NaN(), kInfinity, -kInfinity};
    for (auto& channel : in) {
        for (int count = static_cast<int>(random() % 4); count > 0 && !channel.empty(); --count) {
            channel[random() % channel.size()] = nonFinite[random() % 3];
        }
    }
}

// Which host arrays a block reads and writes: inputs 0 and 1 and two arrays of their own.
enum class Arrays { Apart, InPlace, Crossed };

// The arrays of one block: `buffers` holds inputs 0 and 1, then outputs 0 and 1.
struct BlockArrays {
    std::vector<std::vector<float>> buffers;
    float* in[2];
    float* out[2];

    BlockArrays(const std::vector<std::vector<float>>& inputs, Arrays arrays, int channels)
        : buffers{inputs[0], inputs[1], std::vector<float>(inputs[0].size()),
                  std::vector<float>(inputs[0].size())},
          in{buffers[0].data(), buffers[1].data()}, out{buffers[2].data(), buffers[3].data()} {
        if (arrays == Arrays::InPlace) {
            out[0] = in[0];
            out[1] = channels == 2 ? in[1] : out[1];
        } else if (arrays == Arrays::Crossed) {
            out[0] = in[1];  // channel 0's output over channel 1's input
        }
    }
    BlockArrays(const BlockArrays&) = delete;
    BlockArrays& operator=(const BlockArrays&) = delete;
};

// Each test runs with both kinds of kernels: eight samples a vector (where the processor has
// AVX2) and four.
class LoopEngineModel : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (useWideVectors(GetParam()) != GetParam()) {
            GTEST_SKIP() << "this processor has no AVX2";
        }
    }
    void TearDown() override { useWideVectors(true); }
};

INSTANTIATE_TEST_SUITE_P(Vectors, LoopEngineModel, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "EightSamples" : "FourSamples";
                         });

TEST_P(LoopEngineModel, AnyBlockInAnyStateMatchesTheModel) {
    std::mt19937 random(20261211);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    for (int trial = 0; trial < 300; ++trial) {
        const int channels = 1 + trial % 2;
        const auto length = static_cast<int32_t>(1 + random() % 700);
        LoopEffect effect(nullptr);
        LooperProbe probe(effect.looper());
        effect.connectInput(1, channels == 2);
        ModelState model;
        model.loop.resize(static_cast<size_t>(length));
        for (float& slot : model.loop) {
            slot = sample(random);
        }
        probe.setLoop(model.loop);
        model.position = static_cast<int32_t>(random() % static_cast<uint32_t>(length));
        probe.setPosition(model.position);
        const float feedback = 0.9f;
        const float loopMix = 0.8f;
        const float dryMix = 0.3f;
        probe.setGains(feedback, loopMix, dryMix);

        for (int block = 0; block < 12; ++block) {
            if (random() % 3 == 0) {
                model.recording = !model.recording;
            }
            if (random() % 4 == 0) {
                model.reverse = !model.reverse;
            }
            probe.setRecording(model.recording);
            probe.setReverse(model.reverse);
            const auto frames = static_cast<int32_t>(random() % 900);
            std::vector<std::vector<float>> in(2,
                                               std::vector<float>(static_cast<size_t>(frames) + 1));
            for (auto& channel : in) {
                for (float& value : channel) {
                    value = sample(random);
                }
            }
            if (random() % 3 == 0) {
                sprinkleNonFinite(in, random);
            }
            const uint32_t pick = random() % 8;
            const Arrays arrays =
                pick < 2 ? Arrays::InPlace
                         : (pick == 2 && channels == 2 ? Arrays::Crossed : Arrays::Apart);
            BlockArrays expected(in, arrays, channels);
            BlockArrays actual(in, arrays, channels);
            modelBlock(model, channels, expected.in, expected.out, frames, feedback, loopMix,
                       dryMix);
            effect.processReplacing(actual.in, actual.out, frames);

            for (size_t buffer = 0; buffer < 4; ++buffer) {
                ASSERT_EQ(std::memcmp(expected.buffers[buffer].data(),
                                      actual.buffers[buffer].data(),
                                      static_cast<size_t>(frames) * sizeof(float)),
                          0)
                    << trial << ", block " << block << ", array " << buffer << ", arrays "
                    << static_cast<int>(arrays);
            }
            ASSERT_EQ(
                std::memcmp(model.loop.data(), probe.buffer(), model.loop.size() * sizeof(float)),
                0)
                << trial;
            ASSERT_EQ(probe.position(), model.position) << trial;
            ASSERT_EQ(probe.recordLevel(), model.level) << trial;
        }
    }
}

struct PlayCase {
    int channels;
    bool reverse;
    int32_t frames;
    int32_t oddFrame;
    float oddValue;
    float dryMix;
};

// Every channel count and direction; blocks with steps of sixteen, eight and four frames and
// frames left over; the odd value first, in the middle and last; Dry Mix on and off (0 times
// infinity is NaN).
std::vector<PlayCase> playCases() {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const float oddValues[] = {std::numeric_limits<float>::quiet_NaN(), kInfinity, -kInfinity,
                               std::numeric_limits<float>::max()};
    std::vector<PlayCase> cases;
    for (const int channels : {1, 2}) {
        for (const bool reverse : {false, true}) {
            for (const int32_t frames : {1, 7, 13, 29, 64}) {
                for (const int32_t oddFrame : {0, frames / 2, frames - 1}) {
                    for (const float oddValue : oddValues) {
                        for (const float dryMix : {0.3f, 0.0f}) {
                            cases.push_back(
                                {channels, reverse, frames, oddFrame, oddValue, dryMix});
                        }
                    }
                }
            }
        }
    }
    return cases;
}

// A block that only plays goes first without checking each sample and is played again checked
// when its outputs show one that is not finite. Wherever such a sample sits, whatever the gains,
// and when the outputs add up past the largest float (a slot and a sample at the largest float,
// every sample finite), the block matches the model.
TEST_P(LoopEngineModel, APlayingBlockMatchesTheModelWhateverItsSamples) {
    constexpr float kFeedback = 0.9f;
    constexpr float kLoopMix = 1.0f;
    for (const PlayCase& c : playCases()) {
        const int32_t length = 300 * c.channels;
        ModelState model;
        model.loop.assign(static_cast<size_t>(length), 0.5f);
        model.loop[static_cast<size_t>(length / 2)] = std::numeric_limits<float>::max();
        model.position = length / 2;
        model.reverse = c.reverse;
        LoopEffect effect(nullptr);
        LooperProbe probe(effect.looper());
        effect.connectInput(1, c.channels == 2);
        probe.setLoop(model.loop);
        probe.setPosition(model.position);
        probe.setReverse(c.reverse);
        probe.setGains(kFeedback, kLoopMix, c.dryMix);

        std::vector<std::vector<float>> in(
            2, std::vector<float>(static_cast<size_t>(c.frames), 0.25f));
        in[static_cast<size_t>(c.channels - 1)][static_cast<size_t>(c.oddFrame)] = c.oddValue;
        BlockArrays expected(in, Arrays::Apart, c.channels);
        BlockArrays actual(in, Arrays::Apart, c.channels);
        modelBlock(model, c.channels, expected.in, expected.out, c.frames, kFeedback, kLoopMix,
                   c.dryMix);
        effect.processReplacing(actual.in, actual.out, c.frames);

        for (size_t output = 0; output < 2; ++output) {
            ASSERT_EQ(std::memcmp(expected.out[output], actual.out[output],
                                  static_cast<size_t>(c.frames) * sizeof(float)),
                      0)
                << c.channels << " channels, reverse " << c.reverse << ", " << c.frames
                << " frames, " << c.oddValue << " at " << c.oddFrame << ", Dry Mix " << c.dryMix
                << ", output " << output;
        }
        ASSERT_EQ(probe.position(), model.position);
    }
}

}  // namespace

}  // namespace kestrune
