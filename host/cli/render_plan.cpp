#include "host/cli/render_plan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <iostream>

#include "host/audio/audio_file_writer.h"
#include "host/audio/output_target.h"
#include "host/cli/exit_status.h"
#include "host/cli/progress_bar.h"
#include "host/cli/stdout_guard.h"
#include "host/common/host_error.h"
#include "host/common/stop_handlers.h"
#include "host/midi/loop_length_note.h"
#include "host/midi/midi_commands.h"
#include "host/midi/timeline.h"
#include "host/plugin/plugin_child.h"
#include "host/render/dropped_channels.h"
#include "host/render/plot.h"
#include "host/render/render_loop.h"
#include "host/render/waveform_envelope.h"

namespace kestrune {

namespace {

// Also true for two names of one file (a link, "./x" and "x"). `-` is no file.
bool samePath(const std::filesystem::path& a, const std::filesystem::path& b) {
    if (a == "-" || b == "-") {
        return false;
    }
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error)) {
        return true;
    }
    std::error_code errorA;
    std::error_code errorB;
    const std::filesystem::path canonicalA = std::filesystem::weakly_canonical(a, errorA);
    const std::filesystem::path canonicalB = std::filesystem::weakly_canonical(b, errorB);
    if (errorA || errorB) {
        return a.lexically_normal() == b.lexically_normal();
    }
    return canonicalA == canonicalB;
}

bool isAnyOf(const std::filesystem::path& path, const std::vector<std::filesystem::path>& others) {
    return std::any_of(others.begin(), others.end(),
                       [&](const std::filesystem::path& other) { return samePath(path, other); });
}

void checkFolderExists(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path();
    std::error_code error;
    if (folder.empty() || std::filesystem::is_directory(folder, error)) {
        return;
    }
    if (std::filesystem::exists(folder, error)) {
        throw HostError(file, folder.string() + " is a file, not a folder");
    }
    throw HostError(file, "the folder " + folder.string() + " does not exist");
}

// As cp and sox do: a file the user may not write to is not replaced behind their back (the
// folder's write permission would allow the rename), unless --force says so. A chain of links
// that never ends in a file is refused too, rather than replaced by a regular file.
void checkMayReplace(const std::filesystem::path& file, bool force) {
    struct stat target {};
    if (stat(file.c_str(), &target) != 0) {
        if (errno == ELOOP) {
            throw HostError(file, "too many levels of symbolic links");
        }
        return;  // a new file
    }
    if (!force && S_ISREG(target.st_mode) &&
        faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES) {
        throw HostError(file,
                        "Permission denied: the file is write-protected (--force replaces it)");
    }
}

bool endsInPng(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".png";
}

std::vector<PlotMarker> markersFor(const std::vector<TimedMessage>& messages) {
    std::vector<PlotMarker> markers;
    for (const TimedMessage& timed : messages) {
        if (!isNoteOff(timed.message)) {
            markers.push_back({timed.seconds, describeMessage(timed.message)});
        }
    }
    return markers;
}

RenderSettings renderSettingsFor(const RenderPlan& plan) {
    RenderSettings settings;
    settings.blockSize = plan.blockSize;
    settings.tailFrames =
        static_cast<int64_t>(std::llround(plan.tailSeconds * plan.input->sampleRate()));
    return settings;
}

void warn(const std::optional<std::string>& warning) {
    if (warning) {
        std::cerr << "kestrune: " << *warning << "\n";
    }
}

void warnAboutLateMessages(size_t late) {
    if (late > 0) {
        std::cerr << "kestrune: " << late
                  << " command(s) come after the end of the render and were not sent"
                     " (--tail renders longer)\n";
    }
}

// Input channels the plug-in did not hear, and an input file that held less than its header said.
void warnAboutTheInput(const RenderPlan& plan, const Plugin& plugin) {
    if (!plan.inputName.empty()) {
        warn(droppedChannelsWarning(plan.inputName, plan.input->channelCount(),
                                    static_cast<size_t>(plugin.heardInputs()),
                                    plugin.path().filename().string()));
    }
    warn(plan.input->shortfall());
}

// A render that gave nothing but zeros is most often a looper with nothing recorded and its dry
// signal off, which is how it starts: the first render a user tries.
void warnAboutSilence(const std::filesystem::path& output, const SampleReport& samples,
                      bool looper) {
    if (samples.sound || samples.samples == 0 || samples.nonFinite > 0) {
        return;
    }
    std::cerr << "kestrune: " << output.string() << ": the output is silent from start to end"
              << (looper ? ": the looper plays the input only with Dry Mix above 0 and its loop "
                           "only once something is recorded (try --cue \"0 record\" or --set "
                           "\"Dry Mix=1\")"
                         : " (the plug-in gave only zeros)")
              << "\n";
}

void warnAboutSamples(const std::filesystem::path& output, const SampleReport& samples) {
    if (samples.nonFinite > 0) {
        std::cerr << "kestrune: " << output.string() << ": the plug-in gave " << samples.nonFinite
                  << " sample(s) that are not numbers (NaN or infinite), written as 0\n";
    }
    if (samples.clipped > 0) {
        std::cerr << "kestrune: " << output.string() << ": " << samples.clipped
                  << " sample(s) clipped at full scale (peak " << decibelsFullScale(samples.peak)
                  << ")\n";
    }
}

// The files the child writes into, which the parent puts in place.
struct RenderTargets {
    const OutputTarget& output;
    const ReplacingFile* plot;
};

struct RenderOutcome {
    size_t lateMessages = 0;
    SampleReport samples;
};

RenderOutcome renderInto(Plugin& plugin, RenderPlan& plan, const RenderTargets& targets,
                         const std::vector<ScheduledMessage>& scheduled) {
    const auto outputs = static_cast<size_t>(plugin.record().numOutputs);
    const int32_t rate = plan.input->sampleRate();
    AudioFileWriter writer(targets.output, plan.format, rate, outputs);
    ProgressBar progressBar(!plan.quiet && ProgressBar::stderrIsTerminal());
    const ProgressReport progress = [&progressBar](double fraction) {
        progressBar.update(fraction);
    };
    RenderOutcome outcome;
    if (targets.plot == nullptr) {
        outcome.lateMessages =
            render(plugin, *plan.input, writer, scheduled, renderSettingsFor(plan), progress);
    } else {
        WaveformEnvelope inputShape(rate);
        WaveformEnvelope outputShape(rate);
        EnvelopeSource input(*plan.input, inputShape);
        EnvelopeSink output(writer, outputShape, outputs);
        outcome.lateMessages =
            render(plugin, input, output, scheduled, renderSettingsFor(plan), progress);
        plotWaveforms(targets.plot->descriptor(), targets.plot->targetPath(), inputShape,
                      outputShape, markersFor(plan.messages));
    }
    writer.finish();
    outcome.samples = writer.report();
    return outcome;
}

// The child's whole job. Standard output carries nothing but the audio of `-o -`: whatever the
// plug-in prints goes to stderr.
void renderInChild(RenderPlan& plan, const RenderTargets& targets,
                   const std::vector<ScheduledMessage>& scheduled, ChildReport& report) {
    const StdoutGuard quietPlugin;
    report.phase(PluginPhase::loading);
    std::unique_ptr<Plugin> plugin = setUpPlugin(plan.plugin);
    if (!plan.quiet && plugin->record().uniqueID == kLooperUniqueId) {
        warn(loopLengthRateNote(plan.messages, plan.input->sampleRate()));
    }
    report.phase(PluginPhase::rendering);
    const RenderOutcome outcome = renderInto(*plugin, plan, targets, scheduled);
    if (!plan.quiet) {
        warnAboutTheInput(plan, *plugin);
    }
    const bool looper = plugin->record().uniqueID == kLooperUniqueId;
    report.phase(PluginPhase::closing);
    plugin.reset();
    if (!plan.quiet) {
        warnAboutLateMessages(outcome.lateMessages);
        warnAboutSamples(targets.output.path(), outcome.samples);
        warnAboutSilence(targets.output.path(), outcome.samples, looper);
    }
}

}  // namespace

void checkOutputPath(const std::filesystem::path& output,
                     const std::vector<std::filesystem::path>& inputs, bool force) {
    if (isAnyOf(output, inputs)) {
        throw HostError(output, "the output would overwrite the input; choose another output file");
    }
    if (isStreamOutput(output)) {
        return;
    }
    checkFolderExists(output);
    std::error_code error;
    if (std::filesystem::is_directory(output, error)) {
        throw HostError(output, "is a folder, not an output file");
    }
    checkMayReplace(output, force);
}

void checkPlotPath(const std::optional<std::filesystem::path>& plot,
                   const std::filesystem::path& output,
                   const std::vector<std::filesystem::path>& inputs, bool force) {
    if (!plot) {
        return;
    }
    if (isAnyOf(*plot, inputs) || samePath(*plot, output)) {
        throw HostError(*plot, "the plot would overwrite the input or the output");
    }
    if (!endsInPng(*plot)) {
        throw HostError(*plot, "the plot is a PNG picture: give it a name ending in .png");
    }
    checkFolderExists(*plot);
    checkMayReplace(*plot, force);
}

void runRenderPlan(RenderPlan& plan) {
    const StopSignalHandlers stopSignals;
    const std::vector<ScheduledMessage> scheduled =
        scheduleMessages(plan.messages, plan.input->sampleRate());
    const std::filesystem::path plugin = locatePlugin(plan.plugin.plugin);
    plan.plugin.plugin = plugin.string();
    OutputTarget output(plan.output);
    std::optional<ReplacingFile> plot;
    if (plan.plot) {
        plot.emplace(*plan.plot);
    }
    const RenderTargets targets{output, plot ? &*plot : nullptr};
    runPluginChild(
        plugin,
        [&](ChildReport& report) {
            return runCommand([&] { renderInChild(plan, targets, scheduled, report); }, std::cerr);
        },
        plan.limit);
    output.commit();
    if (plot) {
        plot->commit();
    }
}

}  // namespace kestrune
