/*
 * Maps one key to a live command, checking loop keys before the parameter step keys, and writes
 * the help text from the same tables.
 */
#include "host/live/key_map.h"

#include "loop/command_table.h"

namespace kestrune {

std::optional<LiveCommand> commandOfKey(char key, size_t parameterCount) {
    if (const auto command = loopCommandOfKey(key)) {
        // A loop key becomes a note with the table's note number; a key in both tables is always a
        // loop command.
        return LiveCommand{LiveCommand::Kind::note, command->note, 0, 0.0f};
    }
    // Only the first min(3, parameterCount) parameters get keys; with 2 parameters, '5' and '6' do
    // nothing.
    for (size_t i = 0; i < std::size(kParameterKeys) && i < parameterCount; ++i) {
        for (const int direction : {0, 1}) {
            if (kParameterKeys[i][direction] == key) {
                // Direction 0 steps down by 0.05, direction 1 up; '4' steps parameter 1 up.
                return LiveCommand{LiveCommand::Kind::parameterStep, 0, static_cast<int32_t>(i),
                                   direction == 0 ? -kParameterStep : kParameterStep};
            }
        }
    }
    return std::nullopt;
}

std::string keyHelp(const std::vector<std::string>& parameterNames) {
    std::string text;
    for (const LoopCommand& command : kLoopCommands) {
        text.append("  ").append(1, command.key).append("    ").append(command.title);
        text.append("\n");
    }
    for (size_t i = 0; i < std::size(kParameterKeys) && i < parameterNames.size(); ++i) {
        text.append("  ").append(1, kParameterKeys[i][0]).append("/");
        text.append(1, kParameterKeys[i][1]).append("  ").append(parameterNames[i]);
        text.append(" down/up\n");
    }
    text.append("  ?    these keys; Ctrl-C stops\n");
    return text;
}

}  // namespace kestrune
