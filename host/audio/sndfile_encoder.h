// The formats libsndfile writes for kestrune (AIFF, FLAC, Ogg Vorbis, Opus), through an open
// descriptor. Where libsndfile cannot write a format into a pipe, it says so on opening.
#pragma once

#include <filesystem>

#include "host/audio/frame_encoder.h"
#include "host/audio/output_format.h"
#include "host/audio/sndfile_pointer.h"

namespace kestrune {

class SndfileEncoder : public FrameEncoder {
public:
    SndfileEncoder(int descriptor, std::filesystem::path name, const OutputFormat& format,
                   int32_t sampleRate, size_t channels);

    void writeFloats(const float* interleaved, int64_t frames) override;
    void writeIntegers(const int32_t* interleaved, int64_t frames) override;
    void finish() override;

private:
    void check(sf_count_t written, int64_t frames);

    std::filesystem::path name;
    SndfilePointer file;
};

}  // namespace kestrune
