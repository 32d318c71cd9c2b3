// The warning for input channels a plug-in does not hear: the channels past its inputs, or the
// whole input for an instrument without audio inputs.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace kestrune {

// `heard` of the input's `channels` reach the plug-in (see Plugin::connectInputs). Names the
// input file and the plug-in; nothing when every channel is heard.
std::optional<std::string> droppedChannelsWarning(const std::string& inputName, size_t channels,
                                                  size_t heard, const std::string& pluginName);

}  // namespace kestrune
