// The gains set from another thread while blocks run, as a host's user interface or automation
// sets parameters while its audio thread plays: every block plays with one value of each gain,
// taken at its start, and each value is one that was set. Built with ThreadSanitizer (the tsan
// flavour), these tests also show that the two threads share nothing unsynchronised.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "loop/loop_effect.h"
#include "loop/loop_parameters.h"

namespace kestrune {

namespace {

constexpr int32_t kFrames = 64;
constexpr int kBlocks = 4000;
constexpr float kSlot = 0.5f;
constexpr float kInput = 0.25f;

// Two settings the other thread switches between, gain by gain: exact in binary, so that every
// mix of them gives an output that tells which value each gain had.
constexpr float kLoopMixes[] = {1.0f, 0.5f};
constexpr float kDryMixes[] = {0.0f, 2.0f};

// What a block plays with Loop Mix `loopMix` and Dry Mix `dryMix`, with the loop and the input
// constant and nothing recorded.
float heard(float loopMix, float dryMix) { return loopMix * kSlot + dryMix * kInput; }

bool isSomeMix(float sample) {
    for (const float loopMix : kLoopMixes) {
        for (const float dryMix : kDryMixes) {
            if (sample == heard(loopMix, dryMix)) {
                return true;
            }
        }
    }
    return false;
}

// Runs `setGains` in a thread of its own, over and over, until `play` returns.
template <typename SetGains, typename Play>
void whileGainsChange(SetGains setGains, Play play) {
    std::atomic<bool> done{false};
    std::thread setter([&] {
        for (uint32_t round = 0; !done.load(std::memory_order_relaxed); ++round) {
            setGains(round);
        }
    });
    play();
    done = true;
    setter.join();
}

// The blocks of one mono loop that only plays, each checked: one value throughout (its gains
// were read once) and a value that some mix of the set gains gives.
template <typename Process>
void playCheckedBlocks(Process process) {
    std::vector<float> input(kFrames, kInput);
    std::vector<float> out0(kFrames);
    std::vector<float> out1(kFrames);
    for (int block = 0; block < kBlocks; ++block) {
        process(input.data(), out0.data(), out1.data());
        ASSERT_TRUE(isSomeMix(out0[0])) << "block " << block << ": " << out0[0];
        for (int32_t i = 0; i < kFrames; ++i) {
            ASSERT_EQ(out0[static_cast<size_t>(i)], out0[0])
                << "block " << block << ", frame " << i;
            ASSERT_EQ(out1[static_cast<size_t>(i)], out0[0])
                << "block " << block << ", frame " << i;
        }
    }
}

TEST(LooperCrossThread, GainsSetWhileBlocksRunAreReadOncePerBlock) {
    Looper looper;
    ASSERT_TRUE(looper.restoreLoop({std::vector<float>(1000, kSlot), 1, 0, 0, false, false}));
    whileGainsChange(
        [&](uint32_t round) {
            if (round % 3 == 0) {
                looper.setGains({0.5f, kLoopMixes[round % 2], kDryMixes[(round / 2) % 2]});
            } else {
                looper.setGain(&LoopGains::dryMix, kDryMixes[round % 2]);
            }
            const LoopGains seen = looper.gains();
            EXPECT_TRUE(isSomeMix(heard(seen.loopMix, seen.dryMix)));
        },
        [&] {
            playCheckedBlocks([&](const float* in, float* out0, float* out1) {
                const float* inputs[] = {in, nullptr};
                float* outputs[] = {out0, out1};
                looper.processBlock(inputs, outputs, kFrames);
            });
        });
}

// The plug-in's own path: setParameter and getParameter from the host's other thread, blocks
// through processReplacing, and while they run, commands that leave the loop's sound alone.
TEST(LooperCrossThread, ParametersSetWhileTheEffectProcesses) {
    LoopEffect effect(nullptr);
    ASSERT_TRUE(
        effect.looper().restoreLoop({std::vector<float>(1000, kSlot), 1, 0, 0, false, false}));
    whileGainsChange(
        [&](uint32_t round) {
            effect.setParameter(kLoopMix, kLoopMixes[round % 2]);
            effect.setParameter(kDryMix, kDryMixes[(round / 3) % 2]);
            EXPECT_TRUE(
                isSomeMix(heard(effect.getParameter(kLoopMix), effect.getParameter(kDryMix))));
        },
        [&] {
            playCheckedBlocks([&](const float* in, float* out0, float* out1) {
                float* inputs[] = {const_cast<float*>(in), nullptr};
                float* outputs[] = {out0, out1};
                effect.processReplacing(inputs, outputs, kFrames);
                effect.looper().processMidiMessage(0x90, 75, 100);  // set the marker
            });
        });
}

}  // namespace

}  // namespace kestrune
