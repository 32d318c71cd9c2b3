/*
 * Maps looper command names to their notes, and turns MIDI messages back into the words a cue
 * sheet uses for them. describeMessage settles note-offs first, then names notes and controllers
 * from the looper's table before it falls back to raw forms.
 */
#include "host/midi/midi_commands.h"

#include <algorithm>

namespace kestrune {

std::optional<uint8_t> looperNote(std::string_view name) {
    if (const auto command = loopCommandNamed(name)) {
        return command->note;
    }
    return std::nullopt;
}

namespace {

// " ch=N" for a message on a channel other than the first, as a cue sheet writes it.
std::string channelSuffix(const MidiMessage& message) {
    // The low nibble of the status; status 0x92 gives " ch=3".
    const int channel = message.status() & 0x0F;
    return channel == 0 ? std::string() : " ch=" + std::to_string(channel + 1);
}

std::string describeNoteOn(const MidiMessage& message) {
    // Matched on the note number alone, so a looper note on any channel and at any velocity prints
    // as the command, without ch=.
    if (const auto command = loopCommandOfNote(message.data1())) {
        return std::string(command->name);
    }
    return "note " + std::to_string(message.data1()) + channelSuffix(message);
}

std::string describeController(const MidiMessage& message) {
    const std::string value = std::to_string(message.data2());
    switch (message.data1()) {
    // Sustain and loop-length are named on any channel, again with no channel suffix.
    case kSustainController: return "sustain " + value;
    case kLoopLengthController: return "loop-length " + value;
    default: return "cc " + std::to_string(message.data1()) + " " + value + channelSuffix(message);
    }
}

}  // namespace

bool isNoteOff(const MidiMessage& message) {
    return message.kind() == 0x80 || (message.kind() == 0x90 && message.data2() == 0);
}

std::string describeMessage(const MidiMessage& message) {
    // Tested before the switch, so a note-on of velocity 0 reads as a note-off and not as a looper
    // command.
    if (isNoteOff(message)) {
        return "note-off " + std::to_string(message.data1()) + channelSuffix(message);
    }
    switch (message.kind()) {
    case 0x90: return describeNoteOn(message);
    case 0xB0: return describeController(message);
    case 0xC0: return "program " + std::to_string(message.data1());
    case 0xE0: return "pitch-bend";
    // Any other status byte prints in decimal.
    default: return "midi " + std::to_string(message.status());
    }
}

}  // namespace kestrune
