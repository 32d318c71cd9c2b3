// 32-bit float WAV files, as the plug-in keeps its loop: the bytes of such a file made from
// interleaved samples, and the samples read back from them.
//
// The written form has an 18-byte fmt chunk and a fact chunk, which audio editors and sox read
// without a warning. The reader also takes what an audio editor may save the loop as: 16-, 24-
// and 32-bit integer samples and 64-bit floats, in the plain or the extensible form
// (WAVE_FORMAT_EXTENSIBLE with the PCM or float sub-format); it skips chunks it does not know.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestrune::lv2 {

struct FloatWav {
    int32_t channels = 0;
    uint32_t sampleRate = 0;
    std::vector<float> samples;  // interleaved, frames x channels
};

// The whole file: header and samples. `samples` holds whole frames of `channels` samples.
std::vector<uint8_t> encodeFloatWav(std::span<const float> samples, int32_t channels,
                                    uint32_t sampleRate);

// The samples of a WAV file as floats (integers scaled so that full scale is 1.0; 32-bit floats
// bit for bit), or nullopt with `error` saying what is wrong with it (not a WAV file, another
// sample format, a data chunk cut short). A file of more than `maxSamples` samples is refused
// before anything is allocated for it.
std::optional<FloatWav> decodeFloatWav(std::span<const uint8_t> bytes, size_t maxSamples,
                                       std::string& error);

}  // namespace kestrune::lv2
