// The looper's commands as a MIDINameDocument (the MIDNAM format that Ardour and other hosts read
// for note and controller names): every command note and controller by its title, on all sixteen
// channels, from the one table of commands.
#pragma once

#include <string>
#include <string_view>

namespace kestrune {

// The model name of the installed file; a plug-in instance names its own model.
inline constexpr std::string_view kNoteNamesModel = "Kestrune Loop";

std::string commandNoteNames(std::string_view model = kNoteNamesModel);

}  // namespace kestrune
