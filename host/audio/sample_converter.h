// Gets rendered samples ready for the file, and counts what a user should hear about: samples
// that are not numbers (NaN, infinities), written as 0, and, for integer formats, samples beyond
// full scale, which clip, with the highest peak. Going to 16 bits adds TPDF dither from a fixed
// seed, so that the same render gives the same bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/audio/output_format.h"

namespace kestrune {

struct SampleReport {
    int64_t nonFinite = 0;
    int64_t clipped = 0;
    float peak = 0.0f;  // the largest magnitude met (integer formats only)
    int64_t samples = 0;
    bool sound = false;  // a sample other than 0 met (before any dither)
};

class SampleConverter {
public:
    explicit SampleConverter(SampleType samples);

    // Replaces every sample that is not a finite number with 0; counts the samples and notes
    // whether any is not 0.
    void clean(std::span<float> samples);

    // Integers of the format's width, rounded (dithered at 16 bits) and clipped to full scale,
    // in the high bits of each int32, as libsndfile takes them. `out` holds as many as `samples`.
    void toIntegers(std::span<const float> samples, std::span<int32_t> out);

    const SampleReport& report() const { return counts; }

private:
    float nextDither();

    int bits;
    bool dithered;
    uint32_t randomState = 0x9E3779B9u;
    SampleReport counts;
};

// "-6.0 dBFS"; "+8.5 dBFS" above full scale.
std::string decibelsFullScale(float peak);

}  // namespace kestrune
