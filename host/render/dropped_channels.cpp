/*
 * Builds the warning for input channels a plug-in does not hear. channelList writes the left-out
 * channels, numbered from 1, as one name, a short list or a range.
 */
#include "host/render/dropped_channels.h"

namespace kestrune {

namespace {

// "channel 2", "channels 3 and 4", "channels 3, 4 and 5", "channels 3 to 1024".
std::string channelList(size_t first, size_t last) {
    if (first == last) {
        return "channel " + std::to_string(first);
    }
    // Four or more channels become a range.
    if (last - first >= 3) {
        return "channels " + std::to_string(first) + " to " + std::to_string(last);
    }
    std::string list = "channels ";
    // For 3 to 5 the separators are a comma after 3, " and " after 4 and nothing after 5, giving
    // channels 3, 4 and 5.
    for (size_t channel = first; channel <= last; ++channel) {
        list += std::to_string(channel) + (channel + 1 == last ? " and "
                                           : channel < last    ? ", "
                                                               : "");
    }
    return list;
}

}  // namespace

std::optional<std::string> droppedChannelsWarning(const std::string& inputName, size_t channels,
                                                  size_t heard, const std::string& pluginName) {
    if (heard >= channels) {
        return std::nullopt;
    }
    if (heard == 0) {
        return pluginName + " has no audio inputs: " + inputName +
               " is not heard (--length renders an instrument without an input file)";
    }
    // The heard channels are the first ones, so 2 heard of 4 leaves out channels 3 and 4.
    const std::string left = channelList(heard + 1, channels);
    return inputName + " has " + std::to_string(channels) + " channels and " + pluginName +
           " hears " + std::to_string(heard) + ": " + left +
           (heard + 1 == channels ? " is" : " are") + " left out";
}

}  // namespace kestrune
