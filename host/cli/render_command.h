// `kestrune render`: an audio file (or, for an instrument, silence of a given length) through a
// plug-in, with commands from a Standard MIDI File and/or a cue sheet. Every file is checked
// before the work starts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/cli/plugin_options.h"

namespace CLI {
class App;
}  // namespace CLI

namespace kestrune {

inline constexpr double kLongestTail = 3600.0;

struct RenderOptions {
    PluginOptions plugin;
    std::filesystem::path input;  // empty: none, with --length instead
    std::optional<double> lengthSeconds;
    std::optional<int32_t> sampleRate;
    std::filesystem::path output;
    std::optional<std::filesystem::path> midiFile;
    std::optional<std::string> cue;  // a file, or cue lines separated by ';'
    int32_t blockSize = 512;
    double tailSeconds = 0.0;
    std::optional<int> bits;
    std::optional<std::filesystem::path> plot;
    bool quiet = false;
    bool force = false;
};

CLI::App* addRenderCommand(CLI::App& app, RenderOptions& options);
void runRender(const RenderOptions& options);

}  // namespace kestrune
