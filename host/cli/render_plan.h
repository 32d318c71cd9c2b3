// A render from its checked parts to the written files, for `render` and `demo`: the plug-in
// runs in a child process that loads it, streams the input through it into the output (keeping
// the envelopes a plot needs) and draws the plot; the parent puts output and plot in place once
// the child is done, and removes their temporary files when it crashed or a stop signal came.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/audio/audio_stream.h"
#include "host/audio/output_format.h"
#include "host/cli/render_outputs.h"
#include "host/midi/midi_message.h"
#include "host/plugin/call_watch.h"
#include "host/plugin/plugin_setup.h"
#include "host/render/render_loop.h"

namespace kestrune {

// Everything a render needs, read and checked. The command line's options name files and give
// the tail in seconds; a plan holds the files opened and read and the tail in frames of the
// input's rate, which is known only once the input is open: hence two shapes, and no third. The
// output choices pass from the options whole; the render loop's settings are made once, when
// the plan is, and reach the loop as they are.
struct RenderPlan {
    PluginSetup plugin;
    std::unique_ptr<AudioSource> input;  // opened and checked; read as the render goes
    std::string inputName;               // the input file, for warnings; empty for made sound
    std::vector<TimedMessage> messages;
    RenderSettings settings;  // handed to the render loop as they are
    RenderOutputs outputs;
    OutputFormat format;
    TimeLimit limit;  // for loading and each call into the plug-in
};

void runRenderPlan(RenderPlan& plan);

}  // namespace kestrune
