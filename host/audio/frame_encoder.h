// Writes interleaved frames into an open output in one file format: as floats, or as integers in
// the high bits of each int32 (see SampleConverter).
#pragma once

#include <cstdint>

namespace kestrune {

class FrameEncoder {
public:
    virtual ~FrameEncoder() = default;

    virtual void writeFloats(const float* interleaved, int64_t frames) = 0;
    virtual void writeIntegers(const int32_t* interleaved, int64_t frames) = 0;
    // Completes the file (sizes in its header); a failure is a HostError.
    virtual void finish() = 0;
};

}  // namespace kestrune
