/*
 * Hands out zero frames in its one channel until the set length is used up, returning fewer than
 * asked at the end and 0 after.
 */
#include "host/audio/silence_source.h"

#include <algorithm>

namespace kestrune {

int64_t SilenceSource::read(float* const* channels, int64_t count) {
    const int64_t frames = std::clamp<int64_t>(length - position, 0, count);
    std::fill_n(channels[0], frames, 0.0f);
    position += frames;
    return frames;
}

}  // namespace kestrune
