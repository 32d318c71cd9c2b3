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
#include "host/cli/render_outputs.h"
#include "host/cli/render_source.h"

namespace CLI {
class App;
}  // namespace CLI

namespace kestrune {

inline constexpr double kLongestTail = 3600.0;

// What the command line said, files by name; runRender opens them into a RenderPlan.
struct RenderOptions {
    PluginOptions plugin;
    RenderSourceOptions source;  // no input file: --length instead
    std::optional<std::filesystem::path> midiFile;
    std::optional<std::string> cue;  // a file, or cue lines separated by ';'
    int32_t blockSize = 512;
    double tailSeconds = 0.0;
    std::optional<int> bits;
    RenderOutputs outputs;
};

CLI::App* addRenderCommand(CLI::App& app, RenderOptions& options);
void runRender(const RenderOptions& options);

}  // namespace kestrune
