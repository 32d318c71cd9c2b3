// `kestrune render`: an audio file through a plug-in, with commands from a Standard MIDI File
// and/or a cue sheet. Every file is checked before the work starts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "host/cli/plugin_options.h"

namespace CLI {
class App;
}  // namespace CLI

namespace kestrune {

struct RenderOptions {
    PluginOptions plugin;
    std::filesystem::path input;
    std::filesystem::path output;
    std::optional<std::filesystem::path> midiFile;
    std::optional<std::string> cue;  // a file, or cue lines separated by ';'
    int32_t blockSize = 512;
    double tailSeconds = 0.0;
    std::optional<std::filesystem::path> plot;
    bool quiet = false;
};

CLI::App* addRenderCommand(CLI::App& app, RenderOptions& options);
void runRender(const RenderOptions& options);

}  // namespace kestrune
