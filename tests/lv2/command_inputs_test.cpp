// The command inputs: each command, run from its control input, sounds as its note-on at the
// first frame of the same block; a trigger held on runs once; a toggle asks for a state, which a
// note may already have set.
#include <gtest/gtest.h>

#include <lv2/midi/midi.h>

#include <cmath>

#include "loop/command_table.h"
#include "lv2/ports.h"
#include "tests/lv2/plugin_instance.h"

namespace kestrune::lv2_test {
namespace {

constexpr uint32_t kBlock = 256;
constexpr int kCommandBlock = 40;  // the block in which each case runs its command

float tone(int ch, uint32_t i) {
    return 0.5f * std::sin(0.02f * static_cast<float>(i) * static_cast<float>(1 + ch));
}

// An instance with a one-second loop that recorded blocks 0 to 29 and plays on.
struct Player {
    explicit Player(const char* uri)
        : plugin(uri, {urids.mapFeatureEntry()}),
          midi(urids.map(LV2_ATOM__Sequence), urids.map(LV2_MIDI__MidiEvent)) {
        plugin.connectMidi(&midi);
        const auto channels = static_cast<uint32_t>(plugin.channelCount());
        for (uint32_t i = 0; i < lv2::ports::kCommandInputs; ++i) {
            plugin.connect(lv2::ports::commandInput(channels, i), &inputs[i]);
        }
        plugin.connect(lv2::ports::stateOutput(channels, lv2::ports::StateOutput::recording),
                       &recording);
    }
    // Block `n`: the MIDI messages given at frame 0, then the block; answers its output.
    std::vector<float> block(int n, std::initializer_list<std::array<uint8_t, 3>> messages = {}) {
        midi.clear();
        if (n == 0) {
            midi.add(0, {0xB0, 127, 1});
            midi.add(0, {0x90, 67, 100});
        }
        if (n == 30) {
            midi.add(0, {0x90, 67, 100});
        }
        for (const auto& message : messages) {
            midi.add(0, {message[0], message[1], message[2]});
        }
        return plugin.run(kBlock, [n](int ch, uint32_t i) {
            return tone(ch, static_cast<uint32_t>(n) * kBlock + i);
        });
    }

    UridMap urids;
    PluginInstance plugin;
    MidiSequence midi;
    std::array<float, lv2::ports::kCommandInputs> inputs{};
    float recording = -1.0f;
};

class CommandInputsTest : public ::testing::TestWithParam<const char*> {};

TEST_P(CommandInputsTest, EachCommandFromItsInputSoundsAsItsNoteAtTheBlocksFirstFrame) {
    for (uint32_t index = 0; index < kLoopCommands.size(); ++index) {
        const LoopCommand& command = kLoopCommands[index];
        Player byNote(GetParam());
        Player byInput(GetParam());
        for (int n = 0; n < 60; ++n) {
            const bool now = n == kCommandBlock;
            // A trigger goes back to off after its block, as hosts reset it; a toggle stays on,
            // and a trigger left on for a few blocks runs once all the same.
            if (command.togglesState) {
                byInput.inputs[index] = n >= kCommandBlock ? 1.0f : 0.0f;
            } else {
                byInput.inputs[index] = n >= kCommandBlock && n < kCommandBlock + 3 ? 1.0f : 0.0f;
            }
            const std::vector<float> expected =
                now ? byNote.block(n, {{0x90, command.note, 100}}) : byNote.block(n);
            const std::vector<float> heard = byInput.block(n);
            ASSERT_EQ(std::memcmp(heard.data(), expected.data(), heard.size() * sizeof(float)), 0)
                << command.name << " in block " << n;
        }
    }
}

TEST_P(CommandInputsTest, ARecordToggleAsksForAStateThatANoteMayAlreadyHaveSet) {
    Player player(GetParam());
    const uint32_t record = 3;
    ASSERT_EQ(kLoopCommands[record].name, "record");
    player.block(0);  // recording from the MIDI note
    player.block(1);
    EXPECT_EQ(player.recording, 1.0f);
    player.inputs[record] = 1.0f;  // asks for recording: it already records
    player.block(2);
    EXPECT_EQ(player.recording, 1.0f);
    player.inputs[record] = 0.0f;  // asks for no recording
    player.block(3);
    EXPECT_EQ(player.recording, 0.0f);
    player.block(4, {{0x90, 67, 100}});  // a note starts it again; the toggle, off, stays so
    player.block(5);
    EXPECT_EQ(player.recording, 1.0f);
    player.inputs[record] = 1.0f;
    player.block(6);
    player.inputs[record] = 0.0f;
    player.block(7);
    EXPECT_EQ(player.recording, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Editions, CommandInputsTest, ::testing::Values(kMonoUri, kStereoUri));

}  // namespace
}  // namespace kestrune::lv2_test
