// The looper's commands by name, as a cue sheet writes them, and the way back from a MIDI message
// to a short name for plots and listings.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/midi/midi_message.h"
#include "loop/command_table.h"

namespace kestrune {

inline constexpr uint8_t kSustainController = looper_midi::kSustainController;
inline constexpr uint8_t kLoopLengthController = looper_midi::kLoopLengthController;

std::optional<uint8_t> looperNote(std::string_view name);

// "record", "sustain 127", "loop-length 2", "note 60", "note-off 60", "cc 7 100 ch=2", ...
std::string describeMessage(const MidiMessage& message);

// Note-offs (and note-ons of velocity 0) only end a sound; they are left out of plots.
bool isNoteOff(const MidiMessage& message);

}  // namespace kestrune
