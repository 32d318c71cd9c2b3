// How a source's channels (an input file's, or the live host's JACK ports) feed the plug-in's
// inputs, the same for render and live: a mono source feeds every input, a stereo one feeds the
// first two, each channel the input of its own number, and inputs past the source's channels get
// silence. Which of them the plug-in hears it answers itself, in input order
// (Plugin::connectInputs).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace kestrune {

// The inputs to give the plug-in: every one it declares and one for each source channel, at least
// one.
constexpr size_t pluginInputsFed(int32_t declaredInputs, size_t sourceChannels) {
    return std::max<size_t>({static_cast<size_t>(std::max(declaredInputs, 0)), sourceChannels, 1});
}

// The source channel that feeds plug-in input `input`, or none for silence.
constexpr std::optional<size_t> sourceChannelFeeding(size_t input, size_t sourceChannels) {
    if (sourceChannels == 1) {
        return 0;
    }
    if (input < sourceChannels) {
        return input;
    }
    return std::nullopt;
}

}  // namespace kestrune
