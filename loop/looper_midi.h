// The MIDI messages the looper takes as commands, on any channel: note-ons (velocity 1 to 127) on
// ten notes, the sustain pedal and the loop-length controller.
#pragma once

#include <cstdint>

namespace kestrune::looper_midi {

constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kControlChange = 0xB0;

constexpr uint8_t kClearNote = 36;
constexpr uint8_t kReverseNote = 48;
constexpr uint8_t kHalfSpeedNote = 55;
constexpr uint8_t kRecordNote = 67;
constexpr uint8_t kRecallMarkerNote = 72;
constexpr uint8_t kSetMarkerNote = 75;
constexpr uint8_t kFoldNote = 82;
constexpr uint8_t kDoubleNote = 84;
constexpr uint8_t kMirrorNote = 87;
constexpr uint8_t kAddReverseNote = 91;

constexpr uint8_t kSustainController = 64;
constexpr uint8_t kLoopLengthController = 127;

}  // namespace kestrune::looper_midi
