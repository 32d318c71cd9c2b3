// The shape of a render's audio as a picture needs it: the lowest and highest sample of every
// channel over spans of time, kept as the audio streams by. The spans double in length (and
// pairs of them merge) whenever there would be more of them than `maxSpans`, so the envelope of
// an hour takes no more memory than that of a second.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/audio/audio_stream.h"

namespace kestrune {

class WaveformEnvelope {
public:
    struct Range {
        float low = 0.0f;
        float high = 0.0f;
    };

    explicit WaveformEnvelope(int32_t sampleRate, size_t maxSpans = 8192);

    void add(const float* const* channels, size_t channelCount, int64_t frames);

    int64_t frames() const { return total; }
    double seconds() const { return static_cast<double>(total) / rate; }
    int32_t sampleRate() const { return rate; }
    int64_t framesPerSpan() const { return spanFrames; }

    // The ranges of `count` equal columns over `totalFrames` frames (0 included in each, as the
    // centre line), as many columns as the audio reaches.
    std::vector<Range> columns(size_t count, int64_t totalFrames) const;

private:
    void halveResolution();

    int32_t rate;
    size_t maxSpans;
    int64_t spanFrames = 1;
    int64_t total = 0;
    std::vector<Range> spans;
};

// A sink that keeps the envelope of what goes through it to `next`.
class EnvelopeSink : public AudioSink {
public:
    EnvelopeSink(AudioSink& next, WaveformEnvelope& envelope, size_t channels)
        : sink(next), shape(envelope), channelCount(channels) {}

    void write(const float* const* channels, int64_t count) override;

private:
    AudioSink& sink;
    WaveformEnvelope& shape;
    size_t channelCount;
};

// A source that keeps the envelope of what is read from `source`.
class EnvelopeSource : public AudioSource {
public:
    EnvelopeSource(AudioSource& source, WaveformEnvelope& envelope)
        : from(source), shape(envelope) {}

    int32_t sampleRate() const override { return from.sampleRate(); }
    size_t channelCount() const override { return from.channelCount(); }
    int64_t declaredFrames() const override { return from.declaredFrames(); }
    bool exhausted() override { return from.exhausted(); }
    int64_t read(float* const* channels, int64_t count) override;

private:
    AudioSource& from;
    WaveformEnvelope& shape;
};

}  // namespace kestrune
