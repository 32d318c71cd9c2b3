// A render from its checked parts to the written files, for `render` and `demo`: the plug-in
// runs in a child process that loads it, streams the input through it into the output (keeping
// the envelopes a plot needs) and draws the plot; the parent puts output and plot in place once
// the child is done, and removes their temporary files when it crashed or a stop signal came.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/audio/audio_stream.h"
#include "host/audio/output_format.h"
#include "host/midi/midi_message.h"
#include "host/plugin/call_watch.h"
#include "host/plugin/plugin_setup.h"

namespace kestrune {

// Everything a render needs, read and checked.
struct RenderPlan {
    PluginSetup plugin;
    std::unique_ptr<AudioSource> input;  // opened and checked; read as the render goes
    std::string inputName;               // the input file, for warnings; empty for made sound
    std::vector<TimedMessage> messages;
    int32_t blockSize = 512;
    double tailSeconds = 0.0;
    std::filesystem::path output;
    OutputFormat format;
    std::optional<std::filesystem::path> plot;
    bool quiet = false;
    TimeLimit limit;  // for loading and each call into the plug-in
};

void runRenderPlan(RenderPlan& plan);

// The help texts of the options render and demo share.
inline constexpr const char* kQuietHelp =
    "No progress bar and no notes after the render (clipping, silence, unheard channels, ...)";
inline constexpr const char* kForceHelp =
    "Replace an output or plot file even when it is write-protected";

// Refuses an output that is one of the inputs, a missing folder, a write-protected file (unless
// `force`) or a loop of symbolic links, before any work. `-` (standard output), devices and
// FIFOs are taken as they are.
void checkOutputPath(const std::filesystem::path& output,
                     const std::vector<std::filesystem::path>& inputs, bool force);
// Refuses a plot that is not a .png, that is one of the inputs or the output, or that the output
// checks refuse.
void checkPlotPath(const std::optional<std::filesystem::path>& plot,
                   const std::filesystem::path& output,
                   const std::vector<std::filesystem::path>& inputs, bool force);

}  // namespace kestrune
