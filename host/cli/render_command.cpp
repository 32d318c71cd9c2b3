/*
 * Declares the options of the `render` subcommand and turns them into a RenderPlan. runRender
 * checks the output, the files it must not overwrite, the tail and the format first. Only then
 * does it open the source, whose sample rate is needed to check that the format takes that rate
 * and to turn the tail's seconds into frames. It then reads the MIDI and cue messages and hands
 * the whole plan to runRenderPlan.
 */
#include "host/cli/render_command.h"

#include <CLI/CLI.hpp>

#include <cmath>

#include "host/audio/output_format.h"
#include "host/cli/command_line.h"
#include "host/cli/cue_sheet_help.h"
#include "host/cli/option_checks.h"
#include "host/cli/render_plan.h"
#include "host/cli/render_source.h"
#include "host/common/host_error.h"
#include "host/midi/cue_sheet.h"
#include "host/midi/midi_file.h"

namespace kestrune {

namespace {

std::vector<TimedMessage> readMessages(const RenderOptions& options) {
    std::vector<TimedMessage> messages;
    // The messages of the MIDI file come first and the cue sheet's messages are appended after
    // them; nothing here sorts them by time.
    if (options.midiFile) {
        messages = readMidiFile(*options.midiFile);
    }
    if (options.cue) {
        const std::vector<TimedMessage> cues = loadCueSheet(*options.cue);
        messages.insert(messages.end(), cues.begin(), cues.end());
    }
    return messages;
}

// Every file the render reads: none of them may be overwritten by the output or the plot.
std::vector<std::filesystem::path> inputFiles(const RenderOptions& options) {
    std::vector<std::filesystem::path> files;
    if (!options.source.input.empty()) {
        files.push_back(options.source.input);
    }
    if (options.midiFile) {
        files.push_back(*options.midiFile);
    }
    std::error_code error;
    // --cue may hold cue lines rather than a file name, so only text that names an existing
    // regular file counts as an input. The error_code form of the call keeps text that is not a
    // path from throwing.
    if (options.cue && std::filesystem::is_regular_file(*options.cue, error)) {
        files.emplace_back(*options.cue);
    }
    return files;
}

}  // namespace

CLI::App* addRenderCommand(CLI::App& app, RenderOptions& options) {
    CLI::App* render = app.add_subcommand("render", "Render an audio file through a plug-in");
    addPluginArgument(*render, options.plugin.nameOrPath);
    render->add_option("-i,--input", options.source.input,
                       "Input audio file; - reads standard input (or --length, for an instrument)");
    render->add_option("-o,--output", options.outputs.output,
                       "Output audio file (.wav, .aif, .flac, .ogg, .opus); - writes WAV to "
                       "standard output; required");
    render
        ->add_option("--length", options.source.lengthSeconds,
                     "Without an input file: render this many seconds of silence in, for an "
                     "instrument played by --midi or --cue")
        ->check(numberIn(0.001, kLongestTail));
    render
        ->add_option("--rate", options.source.sampleRate,
                     "Without an input file: the sample rate (48000 unless given)")
        ->check(wholeNumberIn(8000, 384000));
    render
        ->add_option("--bits", options.bits,
                     "Sample format: 16 (integer, dithered), 24 (integer) or 32 (float); unless "
                     "given, WAV and AIFF are 32-bit float and FLAC 24-bit; .ogg and .opus take "
                     "none")
        ->check(CLI::IsMember({16, 24, 32}));
    render->add_option("--midi", options.midiFile, "Standard MIDI File with commands");
    render->add_option("--cue", options.cue, "Cue sheet file, or cue lines separated by ';'");
    render->add_option("--block", options.blockSize, "Block size in frames")
        ->check(wholeNumberIn(1, 1 << 20))
        ->capture_default_str();
    render->add_option("--tail", options.tailSeconds, "Seconds of silence rendered after the input")
        ->check(numberIn(0.0, kLongestTail))
        ->capture_default_str();
    addPluginSettingOptions(*render, options.plugin);
    addTimeoutOption(*render, options.plugin.timeoutSeconds);
    addPlotQuietForceOptions(*render, options.outputs);
    render->footer(cueSheetHelp());
    return render;
}

void runRender(const RenderOptions& options) {
    const std::filesystem::path& output = options.outputs.output;
    // The output is required, but the option is not marked required, so its absence is reported
    // here with a pointer to the help.
    if (output.empty()) {
        throw HostError("an output file is required (-o FILE)" + helpPointer("render"));
    }
    checkRenderOutputs(options.outputs, inputFiles(options));
    // The tail's range is held here as well as by the --tail validator; NaN and infinities fail
    // isfinite.
    if (!std::isfinite(options.tailSeconds) || options.tailSeconds < 0.0 ||
        options.tailSeconds > kLongestTail) {
        throw HostError("--tail", "the tail is from 0 to 3600 seconds (one hour)");
    }
    const OutputFormat format = outputFormatFor(output, options.bits);
    RenderPlan plan;
    plan.plugin = pluginSetupFor(options.plugin);
    // The rate comes from this source (the input file, or --rate when no input file is given), so
    // checks that depend on the rate must wait until the source is open.
    plan.input = openRenderSource(options.source);
    const int32_t rate = plan.input->sampleRate();
    checkRateFits(output, format, rate);
    plan.inputName = options.source.input.string();
    plan.messages = readMessages(options);
    plan.settings = {options.blockSize,
                     static_cast<int64_t>(std::llround(options.tailSeconds * rate))};
    plan.outputs = options.outputs;
    plan.format = format;
    plan.limit = TimeLimit{options.plugin.timeoutSeconds};
    runRenderPlan(plan);
}

}  // namespace kestrune
