// What a render plays into the plug-in: the input file (-i), or, for an instrument, silence of
// --length seconds at --rate (48000 Hz unless given). One of the two is required.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "host/audio/audio_stream.h"

namespace kestrune {

inline constexpr int32_t kSilenceDefaultRate = 48000;

struct RenderSourceOptions {
    std::filesystem::path input;  // empty: none
    std::optional<double> lengthSeconds;
    std::optional<int32_t> sampleRate;
};

// Refuses an input file together with --length or --rate, and neither; opens the file (checking
// that it is audio) or makes the silence.
std::unique_ptr<AudioSource> openRenderSource(const RenderSourceOptions& options);

}  // namespace kestrune
