/*
 * Builds the cue-sheet help text: a fixed preamble on the sheet's form, then one row per command,
 * with its name padded to a fixed column and its effect after it. The looper's commands from
 * kLoopCommands come first, then the messages for any plug-in.
 */
#include "host/cli/cue_sheet_help.h"

#include <iomanip>
#include <sstream>

#include "host/midi/midi_commands.h"
#include "loop/loop_length.h"

namespace kestrune {

namespace {

constexpr int kNameWidth = 28;

void commandLine(std::ostringstream& text, std::string_view name, std::string_view effect) {
    // std::left stays set on the stream, but setw applies only to the name, so a name of 28
    // characters or more pushes its effect right.
    text << "  " << std::left << std::setw(kNameWidth) << name << effect << "\n";
}

}  // namespace

std::string cueSheetHelp() {
    std::ostringstream text;
    text << "Cue sheets (--cue FILE, or --cue \"0 record; 2 record\"): one TIME COMMAND [VALUE] a "
            "line,\n"
            "'#' starts a comment. TIME in seconds (2.5) or minutes and seconds (1:02.5); after a "
            "line\n"
            "'tempo BPM' (1 to 999; and 'meter N', beats to the bar, 1 to 32, 4 unless given), "
            "also\n"
            "BAR.BEAT (bar 1 beat 1 is time 0). The looper's commands:\n";
    for (const LoopCommand& command : kLoopCommands) {
        commandLine(text, command.name, command.effect);
    }
    commandLine(text, "sustain VALUE", "the pedal, 0 to 127: recording on above 64");
    std::ostringstream loopLength;
    loopLength << "a new, silent loop of " << loop_length::kShortestSeconds << " to "
               << loop_length::kLongestSeconds << " seconds (" << loop_length::kFramesPerSecond
               << " frames a";
    commandLine(text, "loop-length SECONDS", loopLength.str());
    // An empty name keeps the rest of the loop-length text under the effect column.
    commandLine(text, "", "second at every sample rate)");
    text << "Messages for any plug-in (values 0 to 127, channel 1 to 16, 1 unless given):\n";
    commandLine(text, "note N [VELOCITY] [ch=N]", "note-on (velocity 100 unless given)");
    commandLine(text, "note-off N [ch=N]", "note-off");
    commandLine(text, "cc N VALUE [ch=N]", "controller");
    return text.str();
}

}  // namespace kestrune
