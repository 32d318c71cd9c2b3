// An audio file written a chunk at a time into an OutputTarget, in the format asked for: WAV by
// kestrune's own encoder, the other formats through libsndfile. Samples that are not numbers are
// written as 0 and integer formats clip at full scale; `report` counts both. `finish` completes
// the file; the target's owner then commits it, so a writer dropped before that leaves an
// existing file untouched.
#pragma once

#include <memory>
#include <vector>

#include "host/audio/audio_stream.h"
#include "host/audio/frame_encoder.h"
#include "host/audio/output_format.h"
#include "host/audio/output_target.h"
#include "host/audio/sample_converter.h"

namespace kestrune {

class AudioFileWriter : public AudioSink {
public:
    AudioFileWriter(const OutputTarget& target, const OutputFormat& format, int32_t sampleRate,
                    size_t channels);

    void write(const float* const* channels, int64_t count) override;
    void finish();

    const SampleReport& report() const { return converter.report(); }

private:
    void flush();

    OutputFormat format;
    size_t channelTotal;
    std::unique_ptr<FrameEncoder> encoder;
    SampleConverter converter;
    std::vector<float> interleaved;  // frames waiting to be written
    std::vector<int32_t> integers;   // the same, converted, for integer formats
    int64_t pending = 0;
};

}  // namespace kestrune
