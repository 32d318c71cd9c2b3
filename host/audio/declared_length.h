// How many frames an audio file's header says it holds, which libsndfile's own count does not
// tell when the file was cut short: it counts what the file still holds.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace kestrune {

// From the length of a WAV file's data chunk (for sample formats of a fixed size) or an AIFF
// file's frame count; otherwise, and where the header writes no length (0 or 0xFFFFFFFF, as
// writers to a pipe do), libsndfile's count.
int64_t framesTheHeaderDeclares(SNDFILE* file, const SF_INFO& info);

// The sample rate a RIFF WAV file's fmt chunk gives, read from the file itself (libsndfile
// refuses a rate of 0 without saying so); none for another file or one that cannot be read.
std::optional<uint32_t> wavHeaderSampleRate(const std::filesystem::path& path);

}  // namespace kestrune
