/*
 * Converts between interleaved frames and per-channel arrays, with separate branches for one and
 * two channels and a general loop for the rest. offset applies only to the channel arrays; the
 * interleaved side always starts at its first frame.
 */
#include "host/audio/interleaving.h"

#include <algorithm>

namespace kestrune {

namespace {

// The index of a frame's first sample: frame 3 of stereo starts at index 6.
size_t at(int64_t frame, size_t channelCount) { return static_cast<size_t>(frame) * channelCount; }

}  // namespace

void deinterleave(const float* interleaved, size_t channelCount, float* const* channels,
                  int64_t offset, int64_t frames) {
    if (channelCount == 1) {
        std::copy_n(interleaved, frames, channels[0] + offset);
    } else if (channelCount == 2) {
        float* const left = channels[0] + offset;
        float* const right = channels[1] + offset;
        for (int64_t i = 0; i < frames; ++i) {
            left[i] = interleaved[at(i, 2)];
            right[i] = interleaved[at(i, 2) + 1];
        }
    } else {
        // The general branch goes channel by channel, stepping through the interleaved array with
        // a stride of channelCount.
        for (size_t ch = 0; ch < channelCount; ++ch) {
            for (int64_t i = 0; i < frames; ++i) {
                channels[ch][offset + i] = interleaved[at(i, channelCount) + ch];
            }
        }
    }
}

void interleave(const float* const* channels, int64_t offset, size_t channelCount,
                float* interleaved, int64_t frames) {
    if (channelCount == 1) {
        // Mono needs no reordering, so it is a plain copy.
        std::copy_n(channels[0] + offset, frames, interleaved);
    } else if (channelCount == 2) {
        const float* const left = channels[0] + offset;
        const float* const right = channels[1] + offset;
        for (int64_t i = 0; i < frames; ++i) {
            interleaved[at(i, 2)] = left[i];
            interleaved[at(i, 2) + 1] = right[i];
        }
    } else {
        for (size_t ch = 0; ch < channelCount; ++ch) {
            for (int64_t i = 0; i < frames; ++i) {
                interleaved[at(i, channelCount) + ch] = channels[ch][offset + i];
            }
        }
    }
}

}  // namespace kestrune
