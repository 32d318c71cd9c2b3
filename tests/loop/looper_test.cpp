// The looper on its own, as a second plug-in format drives it: gains, channel count, and a loop
// saved with a session and restored into a new looper.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "loop/looper.h"
#include "tests/loop/loop_command_fixture.h"
#include "tests/loop/looper_probe.h"

namespace kestrune {

namespace {

using Slots = std::vector<float>;

// Compares samples by bit pattern, so a NaN equals itself and -0.0 differs from 0.0, which float
// == would get the other way round.
std::vector<uint32_t> bitsOf(std::span<const float> slots) {
    std::vector<uint32_t> bits;
    for (const float slot : slots) {
        bits.push_back(std::bit_cast<uint32_t>(slot));
    }
    return bits;
}

// Runs one block of a fixed stereo phrase and answers both outputs, bit for bit.
std::vector<uint32_t> playBlock(Looper& looper) {
    // The two inputs differ, with periods of 17 and 5 frames: at frame 20, for example, the left
    // is 3/17 - 0.5 and the right is 0.
    constexpr int32_t kFrames = 300;
    Slots left(kFrames);
    Slots right(kFrames);
    for (int32_t i = 0; i < kFrames; ++i) {
        left[static_cast<size_t>(i)] = static_cast<float>(i % 17) / 17.0f - 0.5f;
        right[static_cast<size_t>(i)] = static_cast<float>(i % 5) / 10.0f;
    }
    Slots out0(kFrames);
    Slots out1(kFrames);
    const float* inputs[] = {left.data(), right.data()};
    float* outputs[] = {out0.data(), out1.data()};
    looper.processBlock(inputs, outputs, kFrames);
    // The right output's bits go after the left's, so the 600 entries returned compare both
    // channels in one check.
    std::vector<uint32_t> bits = bitsOf(out0);
    const std::vector<uint32_t> rightBits = bitsOf(out1);
    bits.insert(bits.end(), rightBits.begin(), rightBits.end());
    return bits;
}

void sendNote(Looper& looper, uint8_t note) { looper.processMidiMessage(midi::kNoteOn, note, 100); }

TEST(Looper, StartsSilentWithTheDefaultGains) {
    Looper looper;
    ASSERT_TRUE(looper.hasLoop());
    EXPECT_EQ(looper.loopLength(), Looper::kInitialLength);
    EXPECT_EQ(looper.loop().size(), static_cast<size_t>(Looper::kInitialLength));
    EXPECT_EQ(looper.channels(), 1);
    EXPECT_EQ(looper.gains().feedback, 0.95f);
    EXPECT_EQ(looper.gains().loopMix, 1.0f);
    EXPECT_EQ(looper.gains().dryMix, 0.0f);
}

// setGain takes a pointer to one LoopGains member, and only that field changes; the other two keep
// what setGains gave them.
TEST(Looper, SetGainChangesOneGainOnly) {
    Looper looper;
    looper.setGains({0.5f, 0.25f, 0.125f});
    looper.setGain(&LoopGains::loopMix, 2.0f);
    EXPECT_EQ(looper.gains().feedback, 0.5f);
    EXPECT_EQ(looper.gains().loopMix, 2.0f);
    EXPECT_EQ(looper.gains().dryMix, 0.125f);
}

TEST(Looper, ChannelCountIsOneOrTwo) {
    Looper looper;
    looper.setChannels(2);
    // A count other than 1 or 2, the most negative int32 included, leaves the count set before it,
    // here 2.
    for (const int32_t invalid : {0, 3, -1, std::numeric_limits<int32_t>::min()}) {
        looper.setChannels(invalid);
        EXPECT_EQ(looper.channels(), 2) << invalid;
    }
    looper.setChannels(1);
    EXPECT_EQ(looper.channels(), 1);
}

// A session saves the loop of a looper that recorded, reshaped and moved on; a new looper that
// restores it (and records as the first one does) plays on with the same bits.
TEST(Looper, RestoredLoopPlaysOnLikeTheSavedOne) {
    Looper saved;
    saved.setChannels(2);
    saved.setGains({0.9f, 0.8f, 0.3f});
    // Record toggles: this note starts recording, one block is written, and the next Record note
    // stops it. The loop then holds sound, both flags set, a marker and a folded shape.
    sendNote(saved, midi::kRecord);
    playBlock(saved);
    sendNote(saved, midi::kRecord);
    sendNote(saved, midi::kHalfSpeed);
    sendNote(saved, midi::kReverse);
    playBlock(saved);
    sendNote(saved, midi::kSetMarker);
    sendNote(saved, midi::kFold);

    Looper restored;
    // The gains are not among the SavedLoop fields, and restoring leaves the record level alone,
    // so both are copied over by hand for the two loopers to play alike.
    restored.setGains(saved.gains());
    const SavedLoop session = saved.savedLoop();
    ASSERT_TRUE(restored.restoreLoop(session));
    // Different data pointers mean the restored looper holds its own slots rather than the
    // session's.
    EXPECT_NE(restored.loop().data(), session.slots.data()) << "the restored loop is a copy";
    EXPECT_EQ(bitsOf(restored.loop()), bitsOf(saved.loop()));
    EXPECT_EQ(restored.channels(), 2);
    EXPECT_EQ(restored.position(), saved.position());
    EXPECT_EQ(restored.marker(), saved.marker());
    EXPECT_TRUE(restored.reverse());
    EXPECT_TRUE(restored.halfSpeed());
    restored.setRecordLevel(saved.recordLevel());

    // Each note goes to both loopers before one block each. ASSERT stops at the first block that
    // differs, and the note is printed as an int because a uint8_t would print as a character.
    for (const uint8_t note : {midi::kRecord, midi::kHalfSpeed, midi::kRecallMarker}) {
        sendNote(saved, note);
        sendNote(restored, note);
        ASSERT_EQ(playBlock(restored), playBlock(saved)) << int{note};
    }
    EXPECT_EQ(bitsOf(restored.loop()), bitsOf(saved.loop()));
}

TEST(Looper, RestoreKeepsRecordingAndTheRecordLevel) {
    Looper looper;
    sendNote(looper, midi::kRecord);
    looper.setRecordLevel(0.5f);
    const Slots slots = {1, 2, 3};
    // The fields are slots, channels, position, marker, reverse and halfSpeed: here mono, at
    // position 2, the last of the three slots.
    ASSERT_TRUE(looper.restoreLoop({slots, 1, 2, 0, false, false}));
    EXPECT_TRUE(looper.recording());
    EXPECT_EQ(looper.recordLevel(), 0.5f);
}

TEST(Looper, RestoreTakesEverySampleAsItIs) {
    Looper looper;
    // A NaN, negative zero, the smallest denormal and minus infinity must come back unchanged,
    // which only a bit-for-bit comparison can show.
    const float nan = std::bit_cast<float>(uint32_t{0x7FC12345});
    const float inf = std::numeric_limits<float>::infinity();
    const Slots slots = {-0.0f, nan, std::numeric_limits<float>::denorm_min(), -inf};
    ASSERT_TRUE(looper.restoreLoop({slots, 2, 3, 0, false, false}));
    EXPECT_EQ(bitsOf(looper.loop()), bitsOf(slots));
}

// The looper's own loop, seen through savedLoop, may be restored with other fields.
TEST(Looper, RestoreFromItsOwnLoop) {
    Looper looper;
    const Slots slots = {1, 2, 3, 4};
    ASSERT_TRUE(looper.restoreLoop({slots, 1, 0, 0, false, false}));
    // savedLoop answers the looper's current state as a value. Changing position and reverse in it
    // and restoring keeps the slots 1, 2, 3, 4.
    SavedLoop moved = looper.savedLoop();
    moved.position = 3;
    moved.reverse = true;
    ASSERT_TRUE(looper.restoreLoop(moved));
    EXPECT_EQ(Slots(looper.loop().begin(), looper.loop().end()), slots);
    EXPECT_EQ(looper.position(), 3);
    EXPECT_TRUE(looper.reverse());
}

// A loop restored with a marker beyond its end, as Fold leaves one: Recall marker brings it inside.
TEST(Looper, RestoredMarkerBeyondTheEndIsRecalledToTheLastSlot) {
    Looper looper;
    const Slots slots = {1, 2, 3};
    // whyRefused refuses only a negative marker, so INT32_MAX is taken. Recall marker then puts
    // the position on slot 2, the last of three.
    ASSERT_TRUE(
        looper.restoreLoop({slots, 1, 0, std::numeric_limits<int32_t>::max(), false, false}));
    sendNote(looper, midi::kRecallMarker);
    EXPECT_EQ(looper.position(), 2);
}

// name becomes the test's name; reason is the exact text whyRefused must answer for the row.
struct RefusedCase {
    std::string name;
    Slots slots;
    int32_t channels;
    int32_t position;
    int32_t marker;
    std::string_view reason;
};

void PrintTo(const RefusedCase& row, std::ostream* out) { *out << row.name; }

class RefusedRestore : public ::testing::TestWithParam<RefusedCase> {};

constexpr std::string_view kEmpty = "the loop is empty";
constexpr std::string_view kTooLong = "the loop is longer than any loop the looper makes";
constexpr std::string_view kChannels = "the channel count is neither 1 nor 2";
constexpr std::string_view kPosition = "the position lies outside the loop";
constexpr std::string_view kMarker = "the marker is negative";

TEST_P(RefusedRestore, ChangesNothingAndSaysWhy) {
    const RefusedCase& row = GetParam();
    const SavedLoop saved{row.slots, row.channels, row.position, row.marker, true, false};
    EXPECT_EQ(Looper::whyRefused(saved), row.reason);
    Looper looper;
    LooperProbe probe(looper);
    // The probe sets up a state unlike a new looper's (four slots, position 1, marker 2, stereo,
    // half speed), so a restore that was partly applied would show.
    probe.setLoop({5, 6, 7, 8});
    probe.setPosition(1);
    probe.setMarker(2);
    probe.setChannels(2);
    probe.setHalfSpeed(true);
    // The state holds the buffer pointer too, so a refused restore that reallocated the loop, even
    // with equal contents, would fail here.
    const LoopState before = probe.state();
    EXPECT_FALSE(looper.restoreLoop(saved));
    EXPECT_EQ(probe.state(), before);
}

// Each row has just one field wrong, so the reason checked is the only one that can apply.
// PositionAtTheEnd uses 2 for a two-slot loop, one past the last slot.
INSTANTIATE_TEST_SUITE_P(
    Looper, RefusedRestore,
    ::testing::Values(
        RefusedCase{"NoSlots", {}, 1, 0, 0, kEmpty},
        RefusedCase{"LongerThanAnyCommandMakes",
                    Slots(static_cast<size_t>(Looper::kLongestLoop) + 1, 0.0f), 2, 0, 0, kTooLong},
        RefusedCase{"NoChannels", {1, 2}, 0, 0, 0, kChannels},
        RefusedCase{"ThreeChannels", {1, 2, 3}, 3, 0, 0, kChannels},
        RefusedCase{"NegativeChannels", {1, 2}, -1, 0, 0, kChannels},
        RefusedCase{"NegativePosition", {1, 2}, 1, -1, 0, kPosition},
        RefusedCase{"PositionAtTheEnd", {1, 2}, 1, 2, 0, kPosition},
        RefusedCase{
            "PositionFarBeyond", {1, 2}, 2, std::numeric_limits<int32_t>::max(), 0, kPosition},
        RefusedCase{"NegativeMarker", {1, 2}, 1, 0, -1, kMarker}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

TEST(Looper, RestoresTheLongestLoopAnyCommandMakes) {
    Looper looper;
    const Slots longest(static_cast<size_t>(Looper::kLongestLoop), 0.5f);
    // Exactly kLongestLoop slots are accepted where kLongestLoop + 1 are refused, with the
    // position on the last slot and half speed on.
    const SavedLoop saved{longest, 1, Looper::kLongestLoop - 1, 0, false, true};
    EXPECT_EQ(Looper::whyRefused(saved), std::nullopt);
    ASSERT_TRUE(looper.restoreLoop(saved));
    EXPECT_EQ(looper.loopLength(), Looper::kLongestLoop);
}

}  // namespace

}  // namespace kestrune
