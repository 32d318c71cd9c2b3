#include "host/cli/render_command.h"

#include <CLI/CLI.hpp>

#include <cmath>

#include "host/audio/audio_file_reader.h"
#include "host/cli/render_plan.h"
#include "host/common/host_error.h"
#include "host/midi/cue_sheet.h"
#include "host/midi/midi_file.h"

namespace kestrune {

namespace {

std::vector<TimedMessage> readMessages(const RenderOptions& options) {
    std::vector<TimedMessage> messages;
    if (options.midiFile) {
        messages = readMidiFile(*options.midiFile);
    }
    if (options.cue) {
        const std::vector<TimedMessage> cues = loadCueSheet(*options.cue);
        messages.insert(messages.end(), cues.begin(), cues.end());
    }
    return messages;
}

}  // namespace

CLI::App* addRenderCommand(CLI::App& app, RenderOptions& options) {
    CLI::App* render = app.add_subcommand("render", "Render an audio file through a plug-in");
    addPluginArgument(*render, options.plugin.nameOrPath);
    render->add_option("-i,--input", options.input, "Input audio file")->required();
    render->add_option("-o,--output", options.output, "Output audio file (.wav, .flac, .aif)")
        ->required();
    render->add_option("--midi", options.midiFile, "Standard MIDI File with commands");
    render->add_option("--cue", options.cue, "Cue sheet file, or cue lines separated by ';'");
    render->add_option("--block", options.blockSize, "Block size in frames")
        ->check(CLI::Range(1, 1 << 20))
        ->capture_default_str();
    render->add_option("--tail", options.tailSeconds, "Seconds of silence rendered after the input")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    addPluginSettingOptions(*render, options.plugin);
    render->add_option("--plot", options.plot, "Draw input, output and commands into a PNG");
    render->add_flag("-q,--quiet", options.quiet, "No progress bar, no warnings");
    return render;
}

void runRender(const RenderOptions& options) {
    checkOutputPath(options.output, options.input);
    checkPlotPath(options.plot, options.output, options.input);
    if (!std::isfinite(options.tailSeconds) || options.tailSeconds < 0.0) {
        throw HostError("--tail", "the tail must be 0 seconds or more");
    }
    RenderPlan plan;
    plan.plugin = pluginSetupFor(options.plugin);
    plan.input = std::make_unique<AudioFileReader>(options.input);
    plan.messages = readMessages(options);
    plan.blockSize = options.blockSize;
    plan.tailSeconds = options.tailSeconds;
    plan.output = options.output;
    plan.plot = options.plot;
    plan.quiet = options.quiet;
    runRenderPlan(plan);
}

}  // namespace kestrune
