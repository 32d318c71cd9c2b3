// The looper's commands by name, as a cue sheet writes them, and the way back from a MIDI message
// to a short name for plots and listings.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "frame/vst2.h"
#include "host/midi/midi_message.h"

namespace kestrune {

struct LooperNote {
    std::string_view name;
    uint8_t note;
    std::string_view effect;  // what it does to the loop, for help pages
};

inline constexpr std::array<LooperNote, 10> kLooperNotes{{
    {"clear", 36, "silences the loop (its length stays) and ends reverse and half speed"},
    {"reverse", 48, "plays the loop backwards; again, forwards"},
    {"half-speed", 55, "stretches the loop to twice its length, an octave down; again, back"},
    {"record", 67, "starts or stops recording the input into the loop, over what it holds"},
    {"recall-marker", 72, "jumps playback to the marker"},
    {"set-marker", 75, "puts the marker where playback is"},
    {"fold", 82, "adds the loop's second half onto its first: half as long, both heard"},
    {"double", 84, "appends a copy of the loop: twice as long, the same sound twice"},
    {"mirror", 87, "appends the loop reversed: twice as long, forwards then backwards"},
    {"add-reverse", 91, "adds the loop reversed onto itself: as long, both ways at once"},
}};

// The looper's unique identifier, by which a render knows it plays the looper.
inline constexpr int32_t kLooperUniqueId = fourCharCode('W', 'v', 'M', 'h');

inline constexpr uint8_t kSustainController = 64;
inline constexpr uint8_t kLoopLengthController = 127;
inline constexpr uint8_t kCommandVelocity = 100;

std::optional<uint8_t> looperNote(std::string_view name);

// "record", "sustain 127", "loop-length 2", "note 60", "note-off 60", "cc 7 100 ch=2", ...
std::string describeMessage(const MidiMessage& message);

// Note-offs (and note-ons of velocity 0) only end a sound; they are left out of plots.
bool isNoteOff(const MidiMessage& message);

}  // namespace kestrune
