// A render from its checked parts to the written files, for `render` and `demo`: sets up the
// plug-in, streams the input through it into the output file (or, with a plot, renders in memory
// and draws the picture), and writes output and plot through temporary files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "host/audio/audio_stream.h"
#include "host/midi/midi_message.h"
#include "host/plugin/plugin_setup.h"

namespace kestrune {

// Everything a render needs, read and checked.
struct RenderPlan {
    PluginSetup plugin;
    std::unique_ptr<AudioSource> input;  // opened and checked; read as the render goes
    std::vector<TimedMessage> messages;
    int32_t blockSize = 512;
    double tailSeconds = 0.0;
    std::filesystem::path output;
    std::optional<std::filesystem::path> plot;
    bool quiet = false;
};

void runRenderPlan(RenderPlan& plan);

// Refuses an output that is the input, a missing folder, or an unknown format, before any work.
void checkOutputPath(const std::filesystem::path& output,
                     const std::optional<std::filesystem::path>& input);
void checkPlotPath(const std::optional<std::filesystem::path>& plot,
                   const std::filesystem::path& output,
                   const std::optional<std::filesystem::path>& input);

}  // namespace kestrune
