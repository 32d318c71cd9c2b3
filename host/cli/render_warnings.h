// The notes a render leaves on stderr for its user, none of them an error: commands that came too
// late, input channels the plug-in did not hear, an input shorter than its header said, samples
// clipped or not numbers, and an output that is silent throughout.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "host/audio/audio_stream.h"
#include "host/audio/sample_converter.h"

namespace kestrune {

class Plugin;

// Prints `warning`, if there is one, as kestrune's note.
void warn(const std::optional<std::string>& warning);

// Input channels the plug-in did not hear (`inputName` empty: made sound, not a file), and an
// input file that held less than its header said.
void warnAboutTheInput(const std::string& inputName, const AudioSource& input,
                       const Plugin& plugin);

// What the finished output shows: commands after its end, samples that are not numbers or that
// clipped, and nothing but silence (`looper`: the plug-in was ours, whose silence has a known
// cause).
void warnAboutTheOutput(const std::filesystem::path& output, size_t lateMessages,
                        const SampleReport& samples, bool looper);

}  // namespace kestrune
