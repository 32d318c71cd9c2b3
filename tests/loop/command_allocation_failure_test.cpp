// Commands whose new buffer cannot be had: the loop state stays exactly as it was and the old loop
// plays on.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/loop/loop_command_fixture.h"
#include "tests/support/failing_allocation.h"

namespace kestrune {

namespace {

// One parameter row. It holds the message to send (status and two data bytes), whether half speed
// is on before it, and the channel count the loop is set up with. `name` labels the instantiated
// test.
struct Command {
    std::string name;
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
    bool halfSpeed;
    int32_t channels;
};

// Lets gtest show a failing row by its name instead of its bytes.
void PrintTo(const Command& command, std::ostream* out) { *out << command.name; }

// Sends commands straight to the looper, and plays audio through the effect's processReplacing so
// that it hears what the loop holds.
class CommandWithoutMemory : public LoopCommandTest, public ::testing::TestWithParam<Command> {
protected:
    void run(const Command& command) {
        effect.looper().processMidiMessage(command.status, command.data1, command.data2);
    }

    // Feeds `frames` of silent mono input, with a null second input pointer, and returns only the
    // left output.
    std::vector<float> playMono(int32_t frames) {
        std::vector<float> input(static_cast<size_t>(frames), 0.0f);
        std::vector<float> left(input.size());
        std::vector<float> right(input.size());
        float* inputs[] = {input.data(), nullptr};
        float* outputs[] = {left.data(), right.data()};
        effect.getAeffect()->processReplacing(effect.getAeffect(), inputs, outputs, frames);
        return left;
    }
};

TEST_P(CommandWithoutMemory, ChangesNothingAndTheOldLoopPlaysOn) {
    const Command& command = GetParam();
    // Slots 1..6 at position 4 with marker 1, in the row's channel count.
    setUpLoop(countingLoop(6), 4, 1, command.channels);
    // Half speed, reverse and record level are set away from their defaults, so the snapshot would
    // catch any of them being touched.
    probe.setHalfSpeed(command.halfSpeed);
    probe.setReverse(true);
    probe.setRecordLevel(0.5f);
    const LoopState before = probe.state();
    {
        // With a zero budget the command's new buffer cannot be had. The budget ends with this
        // scope, so the checks below allocate normally.
        AllocationBudget budget(0);
        run(command);
    }
    EXPECT_EQ(probe.state(), before);

    // Forward and mono, the old buffer plays from position 4. Slots 5 and 6 come first, then the
    // loop wraps to 1..4, which shows the untouched loop is still the one heard.
    probe.setReverse(false);
    probe.setChannels(1);
    EXPECT_EQ(playMono(6), (std::vector<float>{5, 6, 1, 2, 3, 4}));

    // With memory the same command goes through.
    setUpLoop(countingLoop(6), 4, 1, command.channels);
    probe.setHalfSpeed(command.halfSpeed);
    const LoopState ready = probe.state();
    run(command);
    EXPECT_NE(probe.state(), ready);
}

// The half-speed rows cover both directions (off stretches, on halves) in mono and stereo. The
// loop-length rows are controller messages; the stereo row sends value 0, the others value 1.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandWithoutMemory,
    ::testing::Values(Command{"HalfSpeedStretch", 0x90, midi::kHalfSpeed, 100, false, 1},
                      Command{"HalfSpeedStretchStereo", 0x90, midi::kHalfSpeed, 100, false, 2},
                      Command{"HalfSpeedHalve", 0x90, midi::kHalfSpeed, 100, true, 1},
                      Command{"HalfSpeedHalveStereo", 0x90, midi::kHalfSpeed, 100, true, 2},
                      Command{"Fold", 0x90, midi::kFold, 100, false, 1},
                      Command{"Double", 0x90, midi::kDouble, 100, false, 1},
                      Command{"Mirror", 0x90, midi::kMirror, 100, false, 1},
                      Command{"AddReverse", 0x90, midi::kAddReverse, 100, false, 1},
                      Command{"LoopLength", 0xB0, midi::kLoopLength, 1, false, 1},
                      Command{"LoopLengthStereo", 0xB0, midi::kLoopLength, 0, false, 2}),
    [](const ::testing::TestParamInfo<Command>& info) { return info.param.name; });

// restoreLoop reports failure and leaves the 1,2,3 loop at position 2 as it was. The same call
// succeeds once allocation works again.
TEST(RestoreWithoutMemory, ChangesNothing) {
    Looper looper;
    LooperProbe probe(looper);
    probe.setLoop({1, 2, 3});
    probe.setPosition(2);
    const LoopState before = probe.state();
    const std::vector<float> session = {4, 5, 6, 7};
    {
        AllocationBudget budget(0);
        EXPECT_FALSE(looper.restoreLoop({session, 2, 0, 0, true, true}));
    }
    EXPECT_EQ(probe.state(), before);
    EXPECT_TRUE(looper.restoreLoop({session, 2, 0, 0, true, true}));
}

}  // namespace

}  // namespace kestrune
