// What each key of a computer keyboard does in `kestrune live`: the loop commands' keys from the
// one table of commands, digit pairs that step the first three parameters down and up, and '?'
// for this list. The sustain pedal has no key: a terminal tells when a key is pressed, never when
// it is let go.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/live/command_queue.h"

namespace kestrune {

inline constexpr char kHelpKey = '?';
// How far one key press moves a parameter (of 0 to 1).
inline constexpr float kParameterStep = 0.05f;
// Down and up keys of parameters 0, 1 and 2.
inline constexpr char kParameterKeys[3][2] = {{'1', '2'}, {'3', '4'}, {'5', '6'}};

// The command a key sends, if any; parameter keys only for the `parameterCount` first.
std::optional<LiveCommand> commandOfKey(char key, size_t parameterCount);

// The list of keys, one per line, with the given parameter names.
std::string keyHelp(const std::vector<std::string>& parameterNames);

}  // namespace kestrune
