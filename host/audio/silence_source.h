// Silence of a set length and rate, as the input of a render that has no input file (an
// instrument played only by MIDI).
#pragma once

#include "host/audio/audio_stream.h"

namespace kestrune {

class SilenceSource : public AudioSource {
public:
    SilenceSource(int32_t rate, int64_t frames) : rate(rate), length(frames) {}

    int32_t sampleRate() const override { return rate; }
    size_t channelCount() const override { return 1; }
    int64_t declaredFrames() const override { return length; }
    bool exhausted() override { return position >= length; }
    int64_t read(float* const* channels, int64_t count) override;

private:
    int32_t rate;
    int64_t length;
    int64_t position = 0;
};

}  // namespace kestrune
