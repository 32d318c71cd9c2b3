/*
 * Drives a LoopEffect only through the host-facing AEffect record (processReplacing, process,
 * dispatcher, setParameter), while a LooperProbe presets and reads the looper's buffer, position,
 * gains, record level and flags. Each test presets state through the probe, runs one or more
 * blocks, then checks outputs and loop contents against values traced by hand. Blocks run in order
 * on the same effect, so position, record level and the channel decision carry from one run call
 * to the next. Where SSE is available, the last tests set the processor's control register and
 * check that each block flushes subnormals yet restores the caller's mode.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "frame/vst_event_list.h"
#include "loop/loop_effect.h"
#include "tests/loop/looper_probe.h"
#include "tests/support/fake_host.h"

namespace kestrune {

namespace {

using Channels = std::vector<std::vector<float>>;

// A LoopEffect driven through its record's processReplacing entry, with a probe on its state.
class LoopEngine : public ::testing::Test {
protected:
    // The probe is built from effect.looper(), so effect must be declared before probe; members
    // initialize in declaration order, and the fields below keep that order.
    LoopEngine() : effect(FakeHost::callback), probe(effect.looper()) {}

    // Runs one block. Outputs are prefilled with -99 so any frame the effect leaves unwritten
    // stands out. A negative frame count makes empty outputs but is still passed to the effect
    // unchanged.
    Channels run(Channels inputs, int32_t frames) {
        Channels outputs(2, std::vector<float>(static_cast<size_t>(std::max(frames, 0)), -99.0f));
        std::vector<float*> in;
        for (auto& channel : inputs) {
            in.push_back(channel.data());
        }
        // The input pointer list ends in a null entry after the last channel, so a single input
        // channel shows up as a block with no second buffer.
        in.push_back(nullptr);
        float* out[] = {outputs[0].data(), outputs[1].data()};
        AEffect* record = effect.getAeffect();
        record->processReplacing(record, in.data(), out, frames);
        return outputs;
    }

    // The frame count is the input's length, on one channel.
    Channels runMono(const std::vector<float>& input) {
        return run({input}, static_cast<int32_t>(input.size()));
    }

    // effConnectInput answers 1 for an input the effect takes, which this helper expects whether
    // connecting or disconnecting.
    void connectSecondInput(bool connected) {
        AEffect* record = effect.getAeffect();
        EXPECT_EQ(record->dispatcher(record, effConnectInput, 1, connected ? 1 : 0, nullptr, 0.0f),
                  1);
    }

    FakeHost host;
    LoopEffect effect;
    LooperProbe probe;
};

// Values start, start+1 and so on; ramp(3) gives 1, 2, 3, so each frame of a phrase differs from
// the others.
std::vector<float> ramp(size_t count, float start = 1.0f) {
    std::vector<float> values(count);
    for (size_t i = 0; i < count; ++i) {
        values[i] = start + static_cast<float>(i);
    }
    return values;
}

// 176400 slots is the default loop length; the loop-around test below plays exactly that many
// frames to come back to slot 0.
TEST_F(LoopEngine, StartsWithProgramZeroAndAnEmptyLoop) {
    EXPECT_EQ(probe.loopLength(), 176400);
    EXPECT_EQ(probe.position(), 0);
    EXPECT_EQ(probe.marker(), 0);
    EXPECT_EQ(probe.channels(), 1);
    EXPECT_FALSE(probe.recording());
    EXPECT_FALSE(probe.reverse());
    EXPECT_FALSE(probe.halfSpeed());
    EXPECT_EQ(probe.recordLevel(), 0.0f);
    EXPECT_EQ(probe.feedback(), 0.95f);
    EXPECT_EQ(probe.loopMix(), 1.0f);
    EXPECT_EQ(probe.dryMix(), 0.0f);
    for (float slot : probe.loop()) {
        ASSERT_EQ(slot, 0.0f);
    }
}

// With an all-zero loop, loop mix 1 and dry mix 0, a ramp input gives silence on both outputs, and
// the position advances one slot per mono frame.
TEST_F(LoopEngine, NewEffectIsSilentAndCopiesMonoToBothOutputs) {
    const auto out = runMono(ramp(512));
    for (size_t i = 0; i < 512; ++i) {
        EXPECT_EQ(out[0][i], 0.0f);
        EXPECT_EQ(out[1][i], 0.0f);
    }
    EXPECT_EQ(probe.position(), 512);
}

// setGains takes feedback, loop mix and dry mix, as the numbers show: frame 0 is 0.25*1 + 2.0*10 =
// 20.25, and frame 3 wraps back to slot 0 for 0.25*1 + 2.0*40 = 80.25. Four frames over three
// slots leave the position at 1.
TEST_F(LoopEngine, OutputMixesLoopAndDry) {
    probe.setLoop({1.0f, 2.0f, 3.0f});
    probe.setGains(0.5f, 0.25f, 2.0f);
    const auto out = runMono({10.0f, 20.0f, 30.0f, 40.0f});
    EXPECT_EQ(out[0], (std::vector<float>{20.25f, 40.5f, 60.75f, 80.25f}));
    EXPECT_EQ(std::memcmp(out[0].data(), out[1].data(), 4 * sizeof(float)), 0);
    EXPECT_EQ(probe.position(), 1);
}

// Negative zero, a subnormal and NaN do not compare reliably as floats, so memcmp checks that the
// right output holds exactly the left output's bits.
TEST_F(LoopEngine, MonoCopyIsBitForBit) {
    probe.setLoop({-0.0f, 1e-40f, NAN});
    probe.setGains(0.0f, 1.0f, 0.0f);
    const auto out = runMono({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(std::memcmp(out[0].data(), out[1].data(), 3 * sizeof(float)), 0);
}

// With feedback 0, each written slot is the record level times the input of 1.0, so the loop
// records the level itself. The level steps up by 0.005 before each frame's write. After 200 steps
// of float addition it lands just below 1.0, and the 201st step passes 1.0. From then on the level
// stays put, and slot 400 holds it.
TEST_F(LoopEngine, RecordingRampsUpOverTwoHundredAndOneFrames) {
    probe.setLoop(std::vector<float>(1000, 0.0f));
    probe.setGains(0.0f, 1.0f, 0.0f);
    probe.setRecording(true);
    runMono(std::vector<float>(1, 1.0f));
    EXPECT_EQ(probe.loop()[0], 0.005f);  // the first frame is already written with 0.005
    runMono(std::vector<float>(199, 1.0f));
    EXPECT_NEAR(probe.recordLevel(), 0.9999992f, 1e-7f);
    EXPECT_LT(probe.recordLevel(), 1.0f);
    runMono(std::vector<float>(1, 1.0f));
    EXPECT_NEAR(probe.recordLevel(), 1.0049993f, 1e-7f);
    const float full = probe.recordLevel();
    runMono(std::vector<float>(300, 1.0f));
    EXPECT_EQ(probe.recordLevel(), full);
    EXPECT_EQ(probe.loop()[400], full);
}

// After 201 recording frames the level is just above 1.0. With recording off, the fade steps it
// down by 0.005 per frame and keeps writing. Slot 500 gets about 1.0, and slot 701, the 202nd fade
// frame, gets the first level below zero.
TEST_F(LoopEngine, FadeWritesTwoHundredAndTwoFramesEndingSlightlyNegative) {
    probe.setLoop(std::vector<float>(1000, 0.0f));
    probe.setGains(0.0f, 1.0f, 0.0f);
    probe.setRecording(true);
    runMono(std::vector<float>(201, 1.0f));
    probe.setRecording(false);
    probe.setPosition(500);
    runMono(std::vector<float>(300, 1.0f));
    const auto loop = probe.loop();
    EXPECT_NEAR(loop[500], 1.0f, 1e-6f);
    EXPECT_NEAR(loop[701], -0.0049999f, 1e-6f);  // the 202nd frame, with the last, negative level
    EXPECT_LT(loop[701], 0.0f);
    EXPECT_EQ(loop[702], 0.0f);  // from then on nothing is written
    EXPECT_NEAR(probe.recordLevel(), -0.0049999f, 1e-6f);

    // The next ramp starts from that level: 202 frames to pass 1.0.
    probe.setRecording(true);
    runMono(std::vector<float>(201, 1.0f));
    EXPECT_LT(probe.recordLevel(), 1.0f);
    runMono(std::vector<float>(1, 1.0f));
    EXPECT_GT(probe.recordLevel(), 1.0f);
}

// Each written slot becomes old * feedback + input * level: 2*0.5 + 10 = 11 and 4*0.5 + 20 = 22.
TEST_F(LoopEngine, OverdubKeepsOldContentTimesFeedback) {
    probe.setLoop({2.0f, 4.0f});
    probe.setGains(0.5f, 1.0f, 0.0f);
    probe.setRecordLevel(1.0f);
    probe.setRecording(true);
    const auto out = runMono({10.0f, 20.0f});
    EXPECT_EQ(out[0], (std::vector<float>{2.0f, 4.0f}));  // the slot before this frame's write
    EXPECT_EQ(probe.loop(), (std::vector<float>{11.0f, 22.0f}));  // a level of 1.0 takes no step
}

// The loop starts all zero, so recording 100 frames at level 1 stores the phrase itself (0.95*0 +
// x). Playing the rest of the 176400-slot loop brings the position back to slot 0, where loop mix
// 1 and dry mix 0 return the phrase exactly.
TEST_F(LoopEngine, RecordedInputComesBackOneLoopLater) {
    probe.setGains(0.95f, 1.0f, 0.0f);
    probe.setRecording(true);
    probe.setRecordLevel(1.0f);
    std::vector<float> phrase = ramp(100);
    runMono(phrase);
    probe.setRecording(false);
    // Setting level 0 as well as recording off leaves the loop as it is while it plays on, as the
    // test below also shows.
    probe.setRecordLevel(0.0f);
    runMono(std::vector<float>(176400 - 100, 0.0f));
    const auto out = runMono(std::vector<float>(100, 0.0f));
    for (size_t i = 0; i < phrase.size(); ++i) {
        EXPECT_EQ(out[0][i], phrase[i]);
    }
}

// With recording off and level 0, feedback 0.1 is never applied: thirty frames pass over each of
// the three slots ten times, and the slots still hold 1, 2, 3.
TEST_F(LoopEngine, SilentWhenNotRecordingAndFeedbackHasNoEffect) {
    probe.setLoop({1.0f, 2.0f, 3.0f});
    probe.setGains(0.1f, 1.0f, 0.0f);
    runMono(ramp(30));
    EXPECT_EQ(probe.loop(), (std::vector<float>{1.0f, 2.0f, 3.0f}));
}

// Reverse reads the current slot and then steps back, wrapping from slot 0 to the last slot. That
// reads slots 0, 3, 2, 1, 0 and leaves the position at 3.
TEST_F(LoopEngine, ReverseStepsBackwardsAndWrapsToTheEnd) {
    probe.setLoop({1.0f, 2.0f, 3.0f, 4.0f});
    probe.setReverse(true);
    const auto out = runMono({0, 0, 0, 0, 0});
    EXPECT_EQ(out[0], (std::vector<float>{1.0f, 4.0f, 3.0f, 2.0f, 1.0f}));
    EXPECT_EQ(probe.position(), 3);
}

// Stereo needs two things at each block: input 1 connected through the dispatcher, and a non-null
// second input buffer. In stereo each frame takes two interleaved slots, so loop {1,-1,2,-2} gives
// left 1, 2 and right -1, -2. Two frames use all four slots, and the position wraps to 0.
TEST_F(LoopEngine, StereoNeedsAConnectedSecondInput) {
    probe.setLoop({1.0f, -1.0f, 2.0f, -2.0f});
    run({{0, 0}, {0, 0}}, 2);
    EXPECT_EQ(probe.channels(), 1);  // input 1 passed but never connected

    connectSecondInput(true);
    // The mono block before this one advanced the position by two slots.
    probe.setPosition(0);
    const auto out = run({{0, 0}, {0, 0}}, 2);
    EXPECT_EQ(probe.channels(), 2);
    EXPECT_EQ(out[0], (std::vector<float>{1.0f, 2.0f}));
    EXPECT_EQ(out[1], (std::vector<float>{-1.0f, -2.0f}));
    EXPECT_EQ(probe.position(), 0);

    run({{0, 0}}, 2);  // connected, but the host passes no second buffer
    EXPECT_EQ(probe.channels(), 1);

    connectSecondInput(false);
    run({{0, 0}, {0, 0}}, 2);
    EXPECT_EQ(probe.channels(), 1);
}

// A host sends its first events before the first block: a loop length set right after input 1
// is connected (or disconnected) is counted in the channels that connection gives.
TEST_F(LoopEngine, ConnectingInputOneSetsTheChannelsAtOnceAndEachBlockStillDecides) {
    // Each case is a sequence of connections and blocks applied to a fresh effect; channels is
    // what the effect must have decided after them, before any loop-length event.
    enum class Step { Connect, Disconnect, MonoBlock, StereoBlock };
    const struct {
        const char* what;
        std::vector<Step> steps;
        int32_t channels;
    } cases[] = {
        {"never connected", {}, 1},
        {"connected", {Step::Connect}, 2},
        {"connected, then disconnected", {Step::Connect, Step::Disconnect}, 1},
        {"connected, then a block without a second buffer", {Step::Connect, Step::MonoBlock}, 1},
        {"connected, then a stereo block", {Step::Connect, Step::StereoBlock}, 2},
        {"a stereo block while not connected", {Step::StereoBlock}, 1},
    };
    for (const auto& c : cases) {
        // A fresh effect per case, so no connection or channel decision carries from one case to
        // the next; the fixture's effect is not used here.
        LoopEffect fresh(FakeHost::callback);
        AEffect* record = fresh.getAeffect();
        std::vector<float> silence(64, 0.0f);
        // Both stereo inputs point at the same silent buffer. That is enough here, because the
        // case checks only the channel count.
        float* stereo[] = {silence.data(), silence.data(), nullptr};
        float* mono[] = {silence.data(), nullptr};
        std::vector<float> left(64), right(64);
        float* out[] = {left.data(), right.data()};
        for (const Step step : c.steps) {
            switch (step) {
            case Step::Connect:
                record->dispatcher(record, effConnectInput, 1, 1, nullptr, 0.0f);
                break;
            case Step::Disconnect:
                record->dispatcher(record, effConnectInput, 1, 0, nullptr, 0.0f);
                break;
            case Step::MonoBlock: record->processReplacing(record, mono, out, 64); break;
            case Step::StereoBlock: record->processReplacing(record, stereo, out, 64); break;
            }
        }
        EXPECT_EQ(fresh.looper().channels(), c.channels) << c.what;
        VstEventList events(1);
        events.push(midiEvent(0xB0, 127, 2));  // a loop of two seconds
        record->dispatcher(record, effProcessEvents, 0, 0, events.list(), 0.0f);
        // The loop length counts slots, so an effect with two channels asked for two seconds gets
        // twice the slots of a mono one.
        EXPECT_EQ(fresh.looper().loopLength(), c.channels * 2 * Looper::kSlotsPerSecond) << c.what;
    }
}

// The effect takes input 0 and input 1, and says so; a host learns that it takes no more.
TEST_F(LoopEngine, AnswersWhichInputsItTakes) {
    AEffect* record = effect.getAeffect();
    // Pairs of input index and the answer effConnectInput must give: 1 for inputs 0 and 1, and 0
    // for any other index, negative ones included.
    const std::pair<int32_t, intptr_t> answers[] = {{0, 1}, {1, 1}, {2, 0}, {3, 0}, {-1, 0}};
    for (const auto& [input, answer] : answers) {
        EXPECT_EQ(record->dispatcher(record, effConnectInput, input, 1, nullptr, 0.0f), answer)
            << input;
    }
    // Input 1 stays connected from the loop above, and the refused indexes leave the channel count
    // alone.
    EXPECT_EQ(probe.channels(), 2);  // input 1 is connected
}

// Reverse stereo reads a frame's left channel from the position and its right channel from the
// slot below it, then steps two slots back. From 4 that gives (4,3), then (2,1), then (0,5), where
// the right channel wraps to the last slot.
TEST_F(LoopEngine, StereoReverseTakesDescendingSlots) {
    connectSecondInput(true);
    probe.setLoop({0, 1, 2, 3, 4, 5});
    probe.setPosition(4);
    probe.setReverse(true);
    const auto out = run({{0, 0, 0}, {0, 0, 0}}, 3);
    EXPECT_EQ(out[0], (std::vector<float>{4, 2, 0}));
    EXPECT_EQ(out[1], (std::vector<float>{3, 1, 5}));
}

// With three slots, a stereo frame can span the wrap: the frames read (0,1), (2,0), (1,2). So the
// left channel takes the slots the right channel took on the previous pass.
TEST_F(LoopEngine, StereoOddLengthSwapsChannelsEachPass) {
    connectSecondInput(true);
    probe.setLoop({0, 1, 2});
    const auto out = run({{0, 0, 0}, {0, 0, 0}}, 3);
    EXPECT_EQ(out[0], (std::vector<float>{0, 2, 1}));
    EXPECT_EQ(out[1], (std::vector<float>{1, 0, 2}));
}

// Feedback 1 on an empty loop: each recording frame steps the level once and writes both of its
// slots with it, first 0.005 and then 0.01. Once recording stops, the fade frames step the level
// down to 0.005 and then to exactly 0.0. They write only each frame's left slot, slots 4 and 6,
// and slots 5 and 7 stay zero.
TEST_F(LoopEngine, StereoRecordingWritesBothChannelsAndFadeOnlyChannelZero) {
    connectSecondInput(true);
    probe.setLoop(std::vector<float>(8, 0.0f));
    probe.setGains(1.0f, 1.0f, 0.0f);
    probe.setRecording(true);
    run({{1, 1}, {1, 1}}, 2);
    EXPECT_EQ(probe.loop()[0], 0.005f);
    EXPECT_EQ(probe.loop()[1], 0.005f);
    EXPECT_EQ(probe.loop()[2], 0.005f + 0.005f);
    EXPECT_EQ(probe.loop()[3], 0.005f + 0.005f);
    probe.setRecording(false);
    run({{1, 1}, {1, 1}}, 2);
    EXPECT_EQ(probe.loop()[4], 0.005f);
    EXPECT_EQ(probe.loop()[5], 0.0f);
    EXPECT_EQ(probe.loop()[6], 0.0f);  // written with the level that reached 0.0
    EXPECT_EQ(probe.loop()[7], 0.0f);
    EXPECT_EQ(probe.recordLevel(), 0.0f);
}

// Zero and negative frame counts leave the position, level and loop as they were, even while
// recording. The channel count stays 2 because input 1 is connected and a second buffer is passed.
TEST_F(LoopEngine, EmptyOrNegativeBlocksOnlyDecideChannels) {
    connectSecondInput(true);
    probe.setLoop({1.0f, 2.0f});
    probe.setRecording(true);
    for (int32_t frames : {0, -1, -1000}) {
        run({{0.0f}, {0.0f}}, frames);
        EXPECT_EQ(probe.channels(), 2);
        EXPECT_EQ(probe.position(), 0);
        EXPECT_EQ(probe.recordLevel(), 0.0f);
        EXPECT_EQ(probe.loop(), (std::vector<float>{1.0f, 2.0f}));
    }
}

// The accumulating process entry point writes nothing: the outputs keep 7 and 8, and the loop
// keeps 1.0 even with recording on.
TEST_F(LoopEngine, ProcessDoesNothing) {
    probe.setLoop({1.0f});
    probe.setRecording(true);
    float in[] = {5.0f};
    float out0[] = {7.0f};
    float out1[] = {8.0f};
    float* ins[] = {in};
    float* outs[] = {out0, out1};
    AEffect* record = effect.getAeffect();
    record->process(record, ins, outs, 1);
    EXPECT_EQ(out0[0], 7.0f);
    EXPECT_EQ(out1[0], 8.0f);
    EXPECT_EQ(probe.loop(), (std::vector<float>{1.0f}));
}

// Program numbers outside 0..31 (here -1 and 32) leave the current program at 5. None of these
// calls touches the loop or its position, and program 5 shows the default feedback 0.95.
TEST_F(LoopEngine, ProgramsSampleRateAndBlockSizeLeaveTheLoopAlone) {
    probe.setLoop({1.0f, 2.0f});
    probe.setPosition(1);
    AEffect* record = effect.getAeffect();
    record->dispatcher(record, effSetProgram, 0, 5, nullptr, 0.0f);
    EXPECT_EQ(effect.getProgram(), 5);
    record->dispatcher(record, effSetProgram, 0, -1, nullptr, 0.0f);
    EXPECT_EQ(effect.getProgram(), 5);
    record->dispatcher(record, effSetProgram, 0, 32, nullptr, 0.0f);
    EXPECT_EQ(effect.getProgram(), 5);
    record->dispatcher(record, effSetSampleRate, 0, 0, nullptr, 96000.0f);
    record->dispatcher(record, effSetBlockSize, 0, 64, nullptr, 0.0f);
    EXPECT_EQ(effect.getSampleRate(), 96000.0f);
    EXPECT_EQ(effect.getBlockSize(), 64);
    EXPECT_EQ(probe.loop(), (std::vector<float>{1.0f, 2.0f}));
    EXPECT_EQ(probe.position(), 1);
    EXPECT_EQ(probe.feedback(), 0.95f);
}

// Non-finite input samples act as 0 for both the write and the dry path. Frame 0 outputs 1 + 0 and
// stores 1*0.5 + 0, while the finite last frame outputs 4 + 8 = 12 and stores 4*0.5 + 8 = 10.
TEST_F(LoopEngine, NonFiniteInputCountsAsSilenceSoTheLoopSurvives) {
    probe.setLoop({1.0f, 2.0f, 3.0f, 4.0f});
    probe.setGains(0.5f, 1.0f, 1.0f);
    probe.setRecordLevel(1.0f);
    probe.setRecording(true);
    const float inf = std::numeric_limits<float>::infinity();
    const auto out = runMono({NAN, inf, -inf, 8.0f});
    EXPECT_EQ(out[0], (std::vector<float>{1.0f, 2.0f, 3.0f, 12.0f}));
    EXPECT_EQ(probe.loop(), (std::vector<float>{0.5f, 1.0f, 1.5f, 10.0f}));
}

// The three non-finite values are ignored, so feedback 0.5 and both mixes of 1 stay. Each output
// is slot + 1 and each slot becomes slot*0.5 + 1; slot 4 gives 5 out and stores 3.
TEST_F(LoopEngine, NonFiniteParameterValuesLeaveTheGainsSoTheLoopSurvives) {
    probe.setLoop({1.0f, 2.0f, 3.0f, 4.0f});
    probe.setGains(0.5f, 1.0f, 1.0f);
    probe.setRecordLevel(1.0f);
    probe.setRecording(true);
    AEffect* record = effect.getAeffect();
    const float inf = std::numeric_limits<float>::infinity();
    record->setParameter(record, kFeedback, NAN);
    record->setParameter(record, kLoopMix, inf);
    record->setParameter(record, kDryMix, -inf);
    const auto out = runMono({1.0f, 1.0f, 1.0f, 1.0f});
    EXPECT_EQ(out[0], (std::vector<float>{2.0f, 3.0f, 4.0f, 5.0f}));
    EXPECT_EQ(probe.loop(), (std::vector<float>{1.5f, 2.0f, 2.5f, 3.0f}));
}

// FP_SUBNORMAL marks values too small to be normal floats; 1.0e-39, used below, is one of them.
bool subnormal(float value) { return std::fpclassify(value) == FP_SUBNORMAL; }

// Both loop and input hold subnormals, and 1.0e-39*0.95 + 1.0e-39 would still be subnormal unless
// the block flushes it. The control register is read before and after the block to check that the
// caller's settings come back unchanged.
TEST_F(LoopEngine, SubnormalsAreFlushedAndTheCallersFloatingPointModeKept) {
    probe.setLoop(std::vector<float>(64, 1.0e-39f));
    probe.setGains(0.95f, 1.0f, 0.0f);
    probe.setRecordLevel(1.0f);
    probe.setRecording(true);
#if defined(__SSE__)
    const unsigned before = _mm_getcsr();
#endif
    const auto out = runMono(std::vector<float>(64, 1.0e-39f));
#if defined(__SSE__)
    EXPECT_EQ(_mm_getcsr(), before);
#endif
    for (size_t i = 0; i < 64; ++i) {
        EXPECT_FALSE(subnormal(out[0][i]));
        EXPECT_FALSE(subnormal(out[1][i]));
        EXPECT_FALSE(subnormal(probe.loop()[i]));
    }
}

#if defined(__SSE__)
// The engine finds out afresh at every block whether its caller flushes subnormals, whatever the
// caller did at the last block: after each change of mode, from any mode to any other (neither
// flag, flush-to-zero only, denormals-are-zero only, both), the block flushes and leaves the
// caller's mode as it found it.
TEST_F(LoopEngine, EveryBlockFlushesWhateverModeTheCallerChangesTo) {
    // The flush-to-zero and denormals-are-zero bits of the SSE control register, plus its six
    // exception status flags, which arithmetic may set and which are therefore masked out of the
    // comparison.
    constexpr unsigned kFlushToZero = 0x8000;
    constexpr unsigned kDenormalsAreZero = 0x0040;
    constexpr unsigned kStatusFlags = 0x003F;
    // All four combinations: neither flag, each flag alone, and both.
    const unsigned modes[] = {0, kFlushToZero, kDenormalsAreZero, kFlushToZero | kDenormalsAreZero};
    const unsigned original = _mm_getcsr();
    probe.setGains(0.95f, 1.0f, 0.0f);
    probe.setRecordLevel(1.0f);
    probe.setRecording(true);
    for (const unsigned from : modes) {
        for (const unsigned to : modes) {
            // Two blocks per pair, the first under mode from and the second under mode to. So
            // every change between two modes, including no change, is followed by a checked block.
            for (const unsigned mode : {from, to}) {
                // The loop is refilled before each block so it holds subnormals again.
                probe.setLoop(std::vector<float>(64, 1.0e-39f));
                // Keeps the original register's other bits and sets only the two flush bits to the
                // chosen mode.
                const unsigned callerMode = (original & ~(kFlushToZero | kDenormalsAreZero)) | mode;
                _mm_setcsr(callerMode);
                const auto out = runMono(std::vector<float>(64, 1.0e-39f));
                const unsigned after = _mm_getcsr();
                // The original mode is restored before the assertions, so the test framework
                // itself runs under it.
                _mm_setcsr(original);
                EXPECT_EQ(after & ~kStatusFlags, callerMode & ~kStatusFlags) << from << " " << to;
                for (size_t i = 0; i < 64; ++i) {
                    ASSERT_FALSE(subnormal(out[0][i])) << from << " " << to << ", frame " << i;
                    ASSERT_FALSE(subnormal(probe.loop()[i])) << from << " " << to << ", slot " << i;
                }
            }
        }
    }
}
#endif

}  // namespace

}  // namespace kestrune
