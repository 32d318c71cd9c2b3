// Moves samples between an interleaved array (frame by frame, channel by channel), as audio files
// hold them, and one array per channel, as plug-ins take them. A render of a long file spends a
// good part of its time here, so these are built fully optimised (interleaving.cpp), and mono
// and stereo, most files, get loops over all channels at once that the compiler vectorises.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrune {

// channels[ch][offset + i] = interleaved[i * channelCount + ch] for frames i below `frames`.
void deinterleave(const float* interleaved, size_t channelCount, float* const* channels,
                  int64_t offset, int64_t frames);

// interleaved[i * channelCount + ch] = channels[ch][offset + i] for frames i below `frames`.
void interleave(const float* const* channels, int64_t offset, size_t channelCount,
                float* interleaved, int64_t frames);

}  // namespace kestrune
