/*
 * Tests WaveformEnvelope, which takes audio in blocks and keeps a low and a high value for each
 * span of frames, so that a waveform can be drawn in columns without the samples. bruteForce
 * computes each column's range straight from the samples. The parameterised test feeds a
 * two-channel tone with one spike, in blocks of several sizes, and compares the two results over a
 * picture that runs a quarter past the audio.
 */
#include "host/render/waveform_envelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/host/support/host_test_support.h"

namespace kestrune {

namespace {

// The lowest and highest sample (and 0) of each column, straight from the samples.
std::vector<WaveformEnvelope::Range> bruteForce(const AudioBuffer& audio, size_t count,
                                                int64_t total) {
    std::vector<WaveformEnvelope::Range> ranges;
    // Column c covers the frames from c·perColumn up to (c+1)·perColumn, cut off at the audio's
    // end. For example, 300 columns over 6250 frames give about 20.83 frames each, so column 1
    // covers frames 20 to 40.
    const double perColumn = static_cast<double>(total) / static_cast<double>(count);
    for (size_t column = 0; column < count; ++column) {
        const auto first = static_cast<int64_t>(static_cast<double>(column) * perColumn);
        const auto last = std::min(
            audio.frames(), static_cast<int64_t>(static_cast<double>(column + 1) * perColumn));
        // Columns that lie wholly past the audio are left out, so the expected list is shorter
        // than 300 when the picture runs on past the audio.
        if (first >= audio.frames()) {
            break;
        }
        WaveformEnvelope::Range range;
        // Both channels are folded into one range for each column.
        for (const auto& channel : audio.channels) {
            // Taking max(last, first + 1) makes a column narrower than one frame still read its
            // first frame.
            for (int64_t frame = first; frame < std::max(last, first + 1); ++frame) {
                range.low = std::min(range.low, channel[static_cast<size_t>(frame)]);
                range.high = std::max(range.high, channel[static_cast<size_t>(frame)]);
            }
        }
        ranges.push_back(range);
    }
    return ranges;
}

struct EnvelopeCase {
    int64_t frames;
    size_t maxSpans;
    int64_t blockFrames;  // fed in pieces of this size
};

void PrintTo(const EnvelopeCase& envelope, std::ostream* out) {
    *out << envelope.frames << " frames, " << envelope.maxSpans << " spans, blocks of "
         << envelope.blockFrames;
}

class Envelope : public testing::TestWithParam<EnvelopeCase> {};

// With spans no longer than a column the envelope is exact; with more frames, a column may
// take in part of its neighbours' spans, never less than its own samples.
TEST_P(Envelope, HoldsEveryColumnsLowestAndHighestSample) {
    const EnvelopeCase& shape = GetParam();
    AudioBuffer audio = host_test::tone(2, shape.frames, 44100, 3.7);
    // The spike lies below every tone sample, whose amplitude is 0.5, so it must show as the
    // lowest value of some column.
    audio.channels[1][static_cast<size_t>(shape.frames / 3)] = -1.5f;  // one spike
    WaveformEnvelope envelope(44100, shape.maxSpans);
    for (int64_t at = 0; at < shape.frames; at += shape.blockFrames) {
        // The last block is cut to what is left; for example, 5000 frames in blocks of 512 end
        // with a block of 392.
        const int64_t frames = std::min(shape.blockFrames, shape.frames - at);
        const std::vector<const float*> pointers{audio.channels[0].data() + at,
                                                 audio.channels[1].data() + at};
        envelope.add(pointers.data(), 2, frames);
    }
    EXPECT_EQ(envelope.frames(), shape.frames);
    // Spans may grow, but they must stay within twice what an even split needs. For example,
    // 100000 frames over 512 spans allow at most 390 frames per span.
    EXPECT_LE(envelope.framesPerSpan() * static_cast<int64_t>(shape.maxSpans),
              2 * std::max<int64_t>(shape.frames, static_cast<int64_t>(shape.maxSpans)));
    const size_t columns = 300;
    const auto total = shape.frames + shape.frames / 4;  // the picture runs on past the audio
    const auto got = envelope.columns(columns, total);
    const auto expected = bruteForce(audio, columns, total);
    ASSERT_EQ(got.size(), expected.size());
    // Exact equality is required only when each span holds a single frame. Otherwise each column's
    // range must enclose the true range.
    const bool exact = envelope.framesPerSpan() == 1;
    for (size_t column = 0; column < got.size(); ++column) {
        if (exact) {
            EXPECT_EQ(got[column].low, expected[column].low) << column;
            EXPECT_EQ(got[column].high, expected[column].high) << column;
        } else {
            EXPECT_LE(got[column].low, expected[column].low) << column;
            EXPECT_GE(got[column].high, expected[column].high) << column;
        }
    }
    const auto lowest =
        std::min_element(got.begin(), got.end(), [](auto a, auto b) { return a.low < b.low; });
    // Whatever the span size, the spike must survive into the columns.
    EXPECT_EQ(lowest->low, -1.5f);
}

// The cases use more spans than frames, block sizes that do not divide the length, a million
// frames in large blocks, and single-frame blocks.
INSTANTIATE_TEST_SUITE_P(Lengths, Envelope,
                         testing::Values(EnvelopeCase{5000, 8192, 512},
                                         EnvelopeCase{100000, 512, 333},
                                         EnvelopeCase{1000003, 1000, 16384},
                                         EnvelopeCase{77777, 4096, 1}));

}  // namespace

}  // namespace kestrune
