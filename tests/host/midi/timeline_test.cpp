/*
 * Tests how times in seconds become sample frames and how timed messages are ordered. frameAt
 * multiplies seconds by the rate, rounds to the nearest frame, and clamps any time beyond the
 * int64 range to its maximum. scheduleMessages applies frameAt to each message, then sorts by
 * frame while keeping the input order of messages that share a frame.
 */
#include "host/midi/timeline.h"

#include <gtest/gtest.h>

#include <limits>

namespace kestrune {

namespace {

TEST(Timeline, ATimeInSecondsFallsOnTheNearestFrame) {
    EXPECT_EQ(frameAt(2.5, 44100.0), 110250);
    // One third of 48000 gives exactly 16000 even though 1/3 is inexact, so the result is rounded,
    // not truncated.
    EXPECT_EQ(frameAt(1.0 / 3.0, 48000.0), 16000);
    EXPECT_EQ(frameAt(0.0, 96000.0), 0);
    EXPECT_EQ(frameAt(0.49 / 44100.0, 44100.0), 0);
    EXPECT_EQ(frameAt(0.51 / 44100.0, 44100.0), 1);
}

TEST(Timeline, SortsByFrameAndKeepsTheGivenOrderWithinAFrame) {
    const std::vector<TimedMessage> messages{
        {2.0, MidiMessage::noteOn(1, 1)},
        {1.0, MidiMessage::noteOn(2, 1)},
        {2.0, MidiMessage::noteOn(3, 1)},
        {1.0 + 0.1 / 44100.0, MidiMessage::noteOn(4, 1)},  // the same frame as 1.0
        {0.5, MidiMessage::noteOn(5, 1)},
    };
    const auto scheduled = scheduleMessages(messages, 44100.0);
    std::vector<int> notes;
    std::vector<int64_t> frames;
    for (const auto& entry : scheduled) {
        notes.push_back(entry.message.data1());
        frames.push_back(entry.frame);
    }
    // Notes 2 and 4 share frame 44100 and stay in input order, as do notes 1 and 3 at frame 88200.
    EXPECT_EQ(notes, (std::vector<int>{5, 2, 4, 1, 3}));
    EXPECT_EQ(frames, (std::vector<int64_t>{22050, 44100, 44100, 88200, 88200}));
}

// A cue sheet may name any finite time; one beyond every render's end must come after everything
// and never, not at the first frame.
TEST(Timeline, ATimeTooFarForAFrameNumberComesLast) {
    constexpr int64_t kLast = std::numeric_limits<int64_t>::max();
    EXPECT_EQ(frameAt(1.0e73, 44100.0), kLast);
    EXPECT_EQ(frameAt(std::numeric_limits<double>::max(), 8000.0), kLast);
    // 2e14 × 192000 = 3.84e19 passes the int64 maximum of about 9.22e18 and clamps, while 4e13 ×
    // 192000 = 7.68e18 still fits exactly.
    EXPECT_EQ(frameAt(2.0e14, 192000.0), kLast);
    EXPECT_EQ(frameAt(4.0e13, 192000.0), 7'680'000'000'000'000'000);
    const auto scheduled = scheduleMessages(
        {{1.0e73, MidiMessage::noteOn(1, 1)}, {1.0, MidiMessage::noteOn(2, 1)}}, 44100.0);
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled[0].message.data1(), 2);
    EXPECT_EQ(scheduled[1].frame, kLast);
}

}  // namespace

}  // namespace kestrune
