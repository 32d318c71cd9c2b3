// WAV files written by kestrune itself, in the form sox writes and every reader takes without a
// warning: 16 or 24-bit PCM with a 16-byte fmt chunk, or 32-bit float with an 18-byte fmt chunk
// and a fact chunk. A JUNK chunk keeps room for the ds64 chunk of RF64, which the file becomes
// when it grows past what a RIFF header can count (4 GiB). On an output that cannot seek (a
// pipe), the header is written first with the sizes sox writes there (unknown, read to the end).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "host/audio/frame_encoder.h"
#include "host/audio/output_format.h"

namespace kestrune {

struct WavShape {
    int32_t sampleRate = 44100;
    int channels = 1;
    SampleType samples = SampleType::float32;  // pcm16, pcm24 or float32
};

inline constexpr uint64_t kRiffSizeLimit = 0xFFFFFFFFu;

size_t wavHeaderSize(const WavShape& shape);

// The header for `dataBytes` of samples (nullopt: not known), as RF64 when the RIFF size would
// pass `riffSizeLimit`.
std::vector<unsigned char> wavHeader(const WavShape& shape, std::optional<uint64_t> dataBytes,
                                     uint64_t riffSizeLimit = kRiffSizeLimit);

class WavEncoder : public FrameEncoder {
public:
    // Writes to `descriptor` (not closed here) from its start; `name` is for messages.
    WavEncoder(int descriptor, std::filesystem::path name, const WavShape& shape,
               uint64_t riffSizeLimit = kRiffSizeLimit);

    void writeFloats(const float* interleaved, int64_t frames) override;
    void writeIntegers(const int32_t* interleaved, int64_t frames) override;
    void finish() override;

private:
    void writeBytes(const unsigned char* bytes, size_t count);

    int descriptor;
    std::filesystem::path name;
    WavShape shape;
    uint64_t riffSizeLimit;
    bool seekable;
    uint64_t dataBytes = 0;
    std::vector<unsigned char> packed;
};

}  // namespace kestrune
