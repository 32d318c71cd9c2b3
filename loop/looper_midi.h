// The MIDI messages the looper takes as commands, on any channel: note-ons (velocity 1 to 127) on
// ten notes, the sustain pedal and the loop-length controller.
#pragma once

#include <cstdint>

namespace kestrune::looper_midi {

constexpr int32_t kNoteOn = 0x90;
constexpr int32_t kControlChange = 0xB0;

constexpr int32_t kClearNote = 36;
constexpr int32_t kReverseNote = 48;
constexpr int32_t kHalfSpeedNote = 55;
constexpr int32_t kRecordNote = 67;
constexpr int32_t kRecallMarkerNote = 72;
constexpr int32_t kSetMarkerNote = 75;
constexpr int32_t kFoldNote = 82;
constexpr int32_t kDoubleNote = 84;
constexpr int32_t kMirrorNote = 87;
constexpr int32_t kAddReverseNote = 91;

constexpr int32_t kSustainController = 64;
constexpr int32_t kLoopLengthController = 127;

}  // namespace kestrune::looper_midi
