/*
 * Keeps a bounded min/max summary of streamed audio. add folds each run of frames into
 * fixed-length spans. When a frame would need a span past the limit, halveResolution merges
 * neighbouring spans and doubles the span length. columns resamples the spans to pixel columns.
 * EnvelopeSink and EnvelopeSource feed the summary as audio passes through them.
 */
#include "host/render/waveform_envelope.h"

#include <algorithm>

namespace kestrune {

WaveformEnvelope::WaveformEnvelope(int32_t sampleRate, size_t most)
    : rate(sampleRate), maxSpans(std::max<size_t>(most, 2)) {
    spans.reserve(maxSpans);
}

void WaveformEnvelope::add(const float* const* channels, size_t channelCount, int64_t frames) {
    for (int64_t done = 0; done < frames;) {
        auto span = static_cast<size_t>(total / spanFrames);
        // Example: with maxSpans 4 and spanFrames 100, total 400 falls in span 4. The four spans
        // then merge into two of 200 frames, and the frame goes to span 2.
        if (span >= maxSpans) {
            halveResolution();
            continue;
        }
        if (span == spans.size()) {
            spans.emplace_back();
        }
        // A run stops at the current span's end, so each span gets only its own frames.
        const int64_t run = std::min(frames - done, spanFrames - total % spanFrames);
        Range& range = spans[span];
        for (size_t ch = 0; ch < channelCount; ++ch) {
            const auto [low, high] =
                std::minmax_element(channels[ch] + done, channels[ch] + done + run);
            range.low = std::min(range.low, *low);
            range.high = std::max(range.high, *high);
        }
        done += run;
        total += run;
    }
}

void WaveformEnvelope::halveResolution() {
    // Pairs merge into the lower half in place; slot i is written only after pair 2i and 2i+1 has
    // been read.
    for (size_t i = 0; i < spans.size() / 2; ++i) {
        spans[i] = {std::min(spans[2 * i].low, spans[2 * i + 1].low),
                    std::max(spans[2 * i].high, spans[2 * i + 1].high)};
    }
    // An odd last span has no partner and moves down alone.
    if (spans.size() % 2 != 0) {
        spans[spans.size() / 2] = spans.back();
    }
    spans.resize((spans.size() + 1) / 2);
    spanFrames *= 2;
}

std::vector<WaveformEnvelope::Range> WaveformEnvelope::columns(size_t count,
                                                               int64_t totalFrames) const {
    std::vector<Range> result;
    const double framesPerColumn = static_cast<double>(totalFrames) / static_cast<double>(count);
    for (size_t column = 0; column < count; ++column) {
        const auto first = static_cast<int64_t>(static_cast<double>(column) * framesPerColumn);
        const auto last = static_cast<int64_t>(static_cast<double>(column + 1) * framesPerColumn);
        if (first >= total) {
            break;
        }
        const auto firstSpan = static_cast<size_t>(first / spanFrames);
        // Rounds `last` up to a span boundary and keeps at least one span. With spanFrames 4,
        // first 5 and last 9, the column reads spans 1 and 2, frames 4 to 11.
        const auto endSpan =
            std::clamp(static_cast<size_t>(std::max(last, first + 1) + spanFrames - 1) /
                           static_cast<size_t>(spanFrames),
                       firstSpan + 1, spans.size());
        Range range;
        for (size_t span = firstSpan; span < endSpan; ++span) {
            range.low = std::min(range.low, spans[span].low);
            range.high = std::max(range.high, spans[span].high);
        }
        result.push_back(range);
    }
    return result;
}

void EnvelopeSink::write(const float* const* channels, int64_t count) {
    shape.add(channels, channelCount, count);
    sink.write(channels, count);
}

int64_t EnvelopeSource::read(float* const* channels, int64_t count) {
    const int64_t frames = from.read(channels, count);
    shape.add(channels, from.channelCount(), frames);
    return frames;
}

}  // namespace kestrune
