// What the status shows: the commands the callback passed on, the recording state the host
// derives from them, and the text of the status line.
#include "host/live/status_view.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace kestrune {

namespace {

// Builds the event the status would get from one three-byte MIDI message.
StatusEvent eventOf(std::array<uint8_t, 3> bytes) {
    return statusEventOf(bytes.data(), bytes.size());
}

TEST(StatusEvents, NamesTheLoopCommandsThePedalAndTheLoopLength) {
    StatusView view;
    for (size_t i = 0; i < kLoopCommands.size(); ++i) {
        // Status 0x93 is a note-on on a channel other than the first, and velocity 1 is enough:
        // each command's note is named by the command's name.
        const StatusEvent event = eventOf({0x93, kLoopCommands[i].note, 1});
        EXPECT_EQ(eventText(event, view), kLoopCommands[i].name);
    }
    // A sustain value of 65 reads as down and 64 as up.
    EXPECT_EQ(eventText(eventOf({0xB0, looper_midi::kSustainController, 65}), view),
              "sustain down");
    EXPECT_EQ(eventText(eventOf({0xB0, looper_midi::kSustainController, 64}), view), "sustain up");
    EXPECT_EQ(eventText(eventOf({0xB0, looper_midi::kLoopLengthController, 2}), view),
              "loop-length 2");
    // No event for a note-on with velocity 0, a note-off, note 61, or controller 7.
    for (const auto bytes :
         {std::array<uint8_t, 3>{0x90, looper_midi::kRecordNote, 0},
          std::array<uint8_t, 3>{0x80, looper_midi::kRecordNote, 64},
          std::array<uint8_t, 3>{0x90, 61, 100}, std::array<uint8_t, 3>{0xB0, 7, 100}}) {
        EXPECT_EQ(eventOf(bytes).kind, StatusEvent::Kind::none);
    }
}

TEST(StatusBoard, RecordingFollowsTheRecordCommandAndThePedal) {
    StatusBoard board;
    const auto send = [&](std::array<uint8_t, 3> bytes) { board.noteEvent(eventOf(bytes)); };
    EXPECT_FALSE(board.isRecording());
    send({0x90, looper_midi::kRecordNote, 100});
    EXPECT_TRUE(board.isRecording());
    // The reverse command leaves recording as it was; a second record command ends it.
    send({0x90, looper_midi::kReverseNote, 100});
    EXPECT_TRUE(board.isRecording());
    send({0x90, looper_midi::kRecordNote, 100});
    EXPECT_FALSE(board.isRecording());
    // The pedal sets recording directly: 127 turns it on and 0 turns it off.
    send({0xB0, looper_midi::kSustainController, 127});
    EXPECT_TRUE(board.isRecording());
    send({0xB0, looper_midi::kSustainController, 0});
    EXPECT_FALSE(board.isRecording());
}

TEST(StatusBoard, PeaksAreTakenOnceAndTheLastEventKeepsItsFrame) {
    StatusBoard board;
    // Peaks keep the largest value seen: the input is max(0.25, 0.125) = 0.25 and the output is
    // max(0.5, 1.0) = 1.0.
    board.notePeaks(0.25f, 0.5f);
    board.notePeaks(0.125f, 1.0f);
    board.addFrames(441);
    board.noteEvent({StatusEvent::Kind::command, 3});
    board.addFrames(441);
    EXPECT_EQ(board.takeInputPeak(), 0.25f);
    EXPECT_EQ(board.takeOutputPeak(), 1.0f);
    // Taking a peak resets it to 0.
    EXPECT_EQ(board.takeInputPeak(), 0.0f);
    EXPECT_EQ(board.lastEventKind().kind, StatusEvent::Kind::command);
    EXPECT_EQ(board.lastEventKind().which, 3);
    // The event keeps the frame count from when it was noted, 441, not the 882 counted by the end.
    EXPECT_EQ(board.lastEventFrame(), 441u);
    EXPECT_EQ(board.frames(), 882u);
}

TEST(StatusText, ShowsTimeMetersXrunsRecordingLastCommandAndParameters) {
    StatusBoard board;
    LiveCounters counters;
    counters.sampleRate.store(44100);
    counters.xruns.store(2);
    const StatusReader reader(board, counters, {"Feedback", "Loop Mix", "Dry Mix"});
    board.noteParameter(1, 0.75f);
    // 44100 * 61 + 4410 frames are 61.1 s, when the record event is noted; 4410 more frames make
    // the time 61.2 s, shown as 1:01.2.
    board.addFrames(44100 * 61 + 4410);
    board.notePeaks(0.5f, 0.0f);
    board.noteEvent(eventOf({0x90, looper_midi::kRecordNote, 100}));
    board.addFrames(4410);
    StatusView view = reader.take();
    // Input peak 0.5 is -6.0 dB and output 0 is -inf; REC follows the record note, and parameters
    // that were never noted show 0.00.
    EXPECT_EQ(statusText(view),
              "1:01.2  in -6.0  out -inf dBFS  xruns 2  REC  last record at 1:01.1\n"
              "feedback 0.00  loop-mix 0.75  dry-mix 0.00");
    // Setting a count of lost take frames adds it to the text.
    view.takeLostFrames = 512;
    EXPECT_NE(statusText(view).find("take: 512 frames lost"), std::string::npos);
}

TEST(StatusText, ParameterKeysAndDecibels) {
    EXPECT_EQ(parameterKey("Loop Mix"), "loop-mix");
    // Trimmed and lowercased, each run of spaces becomes one dash and the parentheses vanish, so "
    // Dry  Mix (dB) " gives dry-mix-db.
    EXPECT_EQ(parameterKey("  Dry  Mix (dB) "), "dry-mix-db");
    EXPECT_EQ(decibelText(1.0f), "0.0");
    EXPECT_EQ(decibelText(0.1f), "-20.0");
    // Zero and NaN both read -inf.
    EXPECT_EQ(decibelText(0.0f), "-inf");
    EXPECT_EQ(decibelText(std::nanf("")), "-inf");
}

}  // namespace

}  // namespace kestrune
