// The looper's commands, once: the MIDI note or controller that runs each, its name in cue sheets,
// OSC addresses and help ("add-reverse"), its title on buttons and in note names ("Add reverse"),
// the key that plays it from a computer keyboard, and what it does. The engine's note numbers
// (looper_midi.h) are the same numbers; a test ties the two together.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "loop/looper_midi.h"

namespace kestrune {

// A note-on command: any velocity from 1 to 127 runs it.
struct LoopCommand {
    std::string_view name;    // "set-marker"
    std::string_view title;   // "Set marker"
    uint8_t note;             // the note-on that runs it, on any channel
    char key;                 // the computer-keyboard shortcut (UI, live)
    bool togglesState;        // record, reverse and half speed switch a state on and off
    std::string_view effect;  // what it does to the loop, for help pages
};

inline constexpr std::array<LoopCommand, 10> kLoopCommands{{
    {"clear", "Clear", looper_midi::kClearNote, 'c', false,
     "silences the loop (its length stays) and ends reverse and half speed"},
    {"reverse", "Reverse", looper_midi::kReverseNote, 'b', true,
     "plays the loop backwards; again, forwards"},
    {"half-speed", "Half speed", looper_midi::kHalfSpeedNote, 'h', true,
     "stretches the loop to twice its length, an octave down; again, back"},
    {"record", "Record", looper_midi::kRecordNote, 'r', true,
     "starts or stops recording the input into the loop, over what it holds"},
    {"recall-marker", "Recall marker", looper_midi::kRecallMarkerNote, 'j', false,
     "jumps playback to the marker"},
    {"set-marker", "Set marker", looper_midi::kSetMarkerNote, 'm', false,
     "puts the marker where playback is"},
    {"fold", "Fold", looper_midi::kFoldNote, 'f', false,
     "adds the loop's second half onto its first: half as long, both heard"},
    {"double", "Double", looper_midi::kDoubleNote, 'd', false,
     "appends a copy of the loop: twice as long, the same sound twice"},
    {"mirror", "Mirror", looper_midi::kMirrorNote, 'i', false,
     "appends the loop reversed: twice as long, forwards then backwards"},
    {"add-reverse", "Add reverse", looper_midi::kAddReverseNote, 'a', false,
     "adds the loop reversed onto itself: as long, both ways at once"},
}};

// A controller command, on any channel.
struct LoopController {
    std::string_view name;   // "loop-length"
    std::string_view title;  // "Loop length"
    uint8_t controller;
    std::string_view effect;
};

inline constexpr std::array<LoopController, 2> kLoopControllers{{
    {"sustain", "Sustain (record)", looper_midi::kSustainController,
     "records while the pedal is down (value 65 to 127), stops when it is up"},
    {"loop-length", "Loop length", looper_midi::kLoopLengthController,
     "a new, silent loop of that many whole seconds (1 to 8; 0 gives 4, more gives 8)"},
}};

// The velocity that hosts, keys and buttons send with a command's note-on.
inline constexpr uint8_t kCommandVelocity = 100;

constexpr std::optional<LoopCommand> loopCommandNamed(std::string_view name) {
    for (const LoopCommand& command : kLoopCommands) {
        if (command.name == name) {
            return command;
        }
    }
    return std::nullopt;
}

constexpr std::optional<LoopCommand> loopCommandOfNote(int note) {
    for (const LoopCommand& command : kLoopCommands) {
        if (command.note == note) {
            return command;
        }
    }
    return std::nullopt;
}

constexpr std::optional<LoopCommand> loopCommandOfKey(char key) {
    for (const LoopCommand& command : kLoopCommands) {
        if (command.key == key) {
            return command;
        }
    }
    return std::nullopt;
}

}  // namespace kestrune
