/*
 * Builds the MIDNAM document as one string, line by line: appendLine indents each line by two
 * spaces per level, escaped guards the text taken from outside, numbered forms the note and
 * control elements, and appendChannelLines repeats a line for all sixteen channels. Every entry of
 * kLoopCommands becomes a Note element and every entry of kLoopControllers a 7-bit Control
 * element, in table order, so the note names follow the one table of commands.
 */
#include "loop/command_note_names.h"

#include "loop/command_table.h"

namespace kestrune {

namespace {

// Text for an XML attribute or element.
std::string escaped(std::string_view text) {
    // Each of &, <, > and " becomes its entity and every other byte is copied as is, so "Fold &
    // fade" gives "Fold &amp; fade".
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}

void appendLine(std::string& out, int indent, std::string_view line) {
    // The indent counts levels, not spaces: level 3 gives six spaces.
    out.append(static_cast<size_t>(indent) * 2, ' ');
    out += line;
    out += '\n';
}

// <Element Number="N" Name="NAME"/>, with any attributes that come before Number.
std::string numbered(std::string_view elementAndAttributes, int number, std::string_view name) {
    // Only the name is escaped; the element and its attributes go in as given, so callers pass
    // fixed text. numbered("Note", 84, "Double") gives <Note Number="84" Name="Double"/>.
    std::string line = "<";
    line += elementAndAttributes;
    line += " Number=\"";
    line += std::to_string(number);
    line += "\" Name=\"";
    line += escaped(name);
    line += "\"/>";
    return line;
}

// One line for each of the 16 MIDI channels, `before` the channel's number and `after` it.
void appendChannelLines(std::string& out, std::string_view before, std::string_view after) {
    // Channels are numbered 1 to 16, as the document writes them.
    for (int channel = 1; channel <= 16; ++channel) {
        std::string line{before};
        line += std::to_string(channel);
        line += after;
        appendLine(out, 4, line);
    }
}

}  // namespace

std::string commandNoteNames(std::string_view model) {
    std::string out;
    appendLine(out, 0, R"(<?xml version="1.0" encoding="UTF-8"?>)");
    appendLine(out, 0,
               R"(<!DOCTYPE MIDINameDocument PUBLIC "-//MIDI Manufacturers Association//DTD )"
               R"(MIDINameDocument 1.0//EN" "http://www.midi.org/dtds/MIDINameDocument10.dtd">)");
    appendLine(out, 0, "<MIDINameDocument>");
    appendLine(out, 1, "<Author>Kestrune</Author>");
    appendLine(out, 1, "<MasterDeviceNames>");
    appendLine(out, 2, "<Manufacturer>Kestrune</Manufacturer>");
    std::string modelLine = "<Model>";
    modelLine += escaped(model);
    modelLine += "</Model>";
    appendLine(out, 2, modelLine);
    appendLine(out, 2, R"(<CustomDeviceMode Name="Default">)");
    appendLine(out, 3, "<ChannelNameSetAssignments>");
    // NameSet here must match the Name of the ChannelNameSet below, or the assignment points at
    // nothing.
    appendChannelLines(out, R"(<ChannelNameSetAssign Channel=")", R"(" NameSet="Commands"/>)");
    appendLine(out, 3, "</ChannelNameSetAssignments>");
    appendLine(out, 2, "</CustomDeviceMode>");
    appendLine(out, 2, R"(<ChannelNameSet Name="Commands">)");
    appendLine(out, 3, "<AvailableForChannels>");
    appendChannelLines(out, R"(<AvailableChannel Channel=")", R"(" Available="true"/>)");
    appendLine(out, 3, "</AvailableForChannels>");
    // These two names must match the Name of the NoteNameList and ControlNameList written further
    // down.
    appendLine(out, 3, R"(<UsesNoteNameList Name="Commands"/>)");
    appendLine(out, 3, R"(<UsesControlNameList Name="Controllers"/>)");
    appendLine(out, 3, R"(<PatchBank Name="Loop">)");
    appendLine(out, 4, R"(<PatchNameList Name="Loop"/>)");
    appendLine(out, 3, "</PatchBank>");
    appendLine(out, 2, "</ChannelNameSet>");
    appendLine(out, 2, R"(<NoteNameList Name="Commands">)");
    for (const LoopCommand& command : kLoopCommands) {
        // The note is a uint8_t, but numbered takes an int, so it prints as digits rather than as
        // a character.
        appendLine(out, 3, numbered("Note", command.note, command.title));
    }
    appendLine(out, 2, "</NoteNameList>");
    appendLine(out, 2, R"(<ControlNameList Name="Controllers">)");
    for (const LoopController& controller : kLoopControllers) {
        appendLine(out, 3,
                   numbered(R"(Control Type="7bit")", controller.controller, controller.title));
    }
    appendLine(out, 2, "</ControlNameList>");
    appendLine(out, 1, "</MasterDeviceNames>");
    appendLine(out, 0, "</MIDINameDocument>");
    return out;
}

}  // namespace kestrune
