// Whole audio files read into memory and written from it (for tests and small files; renders
// stream through AudioFileReader and AudioFileWriter).
#pragma once

#include <filesystem>
#include <optional>

#include "host/audio/audio_buffer.h"

namespace kestrune {

AudioBuffer readAudioFile(const std::filesystem::path& path);

// Writes in the format of the extension (see outputFormatFor) through an OutputTarget.
void writeAudioFile(const std::filesystem::path& path, const AudioBuffer& audio,
                    std::optional<int> bits = {});

}  // namespace kestrune
