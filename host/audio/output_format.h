// What an output file holds: its container, named by the extension, and how its samples are
// stored, chosen with --bits where the container offers a choice.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace kestrune {

enum class Container { wav, aiff, flac, oggVorbis, opus };
enum class SampleType { pcm16, pcm24, float32, compressed };

struct OutputFormat {
    Container container = Container::wav;
    SampleType samples = SampleType::float32;
};

// .wav, no extension or `-` (standard output): WAV, 32-bit float unless `bits` says 16 or 24;
// .aif/.aiff: AIFF, the same; .flac: FLAC, 24 bits unless `bits` says 16; .ogg: Ogg Vorbis and
// .opus: Opus, where libsndfile offers them, without `bits`. Anything else is a HostError.
OutputFormat outputFormatFor(const std::filesystem::path& path, std::optional<int> bits = {});

// Refuses, before any work, a sample rate the container cannot hold (Opus: 8, 12, 16, 24 or
// 48 kHz only).
void checkRateFits(const std::filesystem::path& path, const OutputFormat& format, int32_t rate);

// The libsndfile format code of a container other than WAV (which kestrune writes itself).
int sndfileFormat(const OutputFormat& format);

inline bool isInteger(SampleType samples) {
    return samples == SampleType::pcm16 || samples == SampleType::pcm24;
}
inline int bitsOf(SampleType samples) {
    return samples == SampleType::pcm16 ? 16 : samples == SampleType::pcm24 ? 24 : 32;
}

}  // namespace kestrune
