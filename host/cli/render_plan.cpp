/*
 * Turns a checked RenderPlan into written files. runRenderPlan schedules the messages at the
 * input's rate, finds the plug-in's path and opens the output and optional plot targets in the
 * parent. runPluginChild then runs renderInChild, which loads the plug-in under a StdoutGuard,
 * streams the input through it with renderInto, and prints the notes unless quiet. renderInto
 * keeps waveform envelopes only when a plot is wanted. The parent commits output and plot only
 * after the child's run returns.
 */
#include "host/cli/render_plan.h"

#include <iostream>
#include <optional>

#include "host/audio/audio_file_writer.h"
#include "host/audio/output_target.h"
#include "host/cli/exit_status.h"
#include "host/cli/progress_bar.h"
#include "host/cli/render_warnings.h"
#include "host/cli/stdout_guard.h"
#include "host/common/stop_signals.h"
#include "host/midi/loop_length_note.h"
#include "host/midi/midi_commands.h"
#include "host/midi/timeline.h"
#include "host/plugin/plugin_child.h"
#include "host/render/plot.h"
#include "host/render/render_loop.h"
#include "host/render/waveform_envelope.h"
#include "loop/loop_identity.h"

namespace kestrune {

namespace {

// Note-offs get no marker; every other message becomes one, at its time in seconds.
std::vector<PlotMarker> markersFor(const std::vector<TimedMessage>& messages) {
    std::vector<PlotMarker> markers;
    for (const TimedMessage& timed : messages) {
        if (!isNoteOff(timed.message)) {
            markers.push_back({timed.seconds, describeMessage(timed.message)});
        }
    }
    return markers;
}

// The files the child writes into, which the parent puts in place.
struct RenderTargets {
    const OutputTarget& output;
    // Null when no plot was asked for; renderInto then skips the envelopes entirely.
    const ReplacingFile* plot;
};

struct RenderOutcome {
    size_t lateMessages = 0;
    SampleReport samples;
};

RenderOutcome renderInto(Plugin& plugin, RenderPlan& plan, const RenderTargets& targets,
                         const std::vector<ScheduledMessage>& scheduled) {
    // The writer gets one channel per plug-in output and the input's rate, which the output keeps.
    const auto outputs = static_cast<size_t>(plugin.record().numOutputs);
    const int32_t rate = plan.input->sampleRate();
    AudioFileWriter writer(targets.output, plan.format, rate, outputs);
    ProgressBar progressBar(!plan.outputs.quiet && ProgressBar::stderrIsTerminal());
    const ProgressReport progress = [&progressBar](double fraction) {
        progressBar.update(fraction);
    };
    RenderOutcome outcome;
    if (targets.plot == nullptr) {
        outcome.lateMessages =
            render(plugin, *plan.input, writer, scheduled, plan.settings, progress);
    } else {
        // The envelopes wrap the source and the writer, so the plot is drawn from the samples the
        // render read and wrote, once the loop has returned.
        WaveformEnvelope inputShape(rate);
        WaveformEnvelope outputShape(rate);
        EnvelopeSource input(*plan.input, inputShape);
        EnvelopeSink output(writer, outputShape, outputs);
        outcome.lateMessages = render(plugin, input, output, scheduled, plan.settings, progress);
        plotWaveforms(targets.plot->descriptor(), targets.plot->targetPath(), inputShape,
                      outputShape, markersFor(plan.messages));
    }
    // The sample report is read only after finish, once the writer has taken every sample.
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
    if (!plan.outputs.quiet && plugin->record().uniqueID == kLoopUniqueId) {
        warn(loopLengthRateNote(plan.messages, plan.input->sampleRate()));
    }
    report.phase(PluginPhase::rendering);
    const RenderOutcome outcome = renderInto(*plugin, plan, targets, scheduled);
    if (!plan.outputs.quiet) {
        warnAboutTheInput(plan.inputName, *plan.input, *plugin);
    }
    // Taken before plugin.reset, after which the record can no longer be read.
    const bool looper = plugin->record().uniqueID == kLoopUniqueId;
    report.phase(PluginPhase::closing);
    plugin.reset();
    if (!plan.outputs.quiet) {
        warnAboutTheOutput(targets.output.path(), outcome.lateMessages, outcome.samples, looper);
    }
}

}  // namespace

void runRenderPlan(RenderPlan& plan) {
    const StopSignalHandlers stopSignals;
    const std::vector<ScheduledMessage> scheduled =
        scheduleMessages(plan.messages, plan.input->sampleRate());
    const std::filesystem::path plugin = locatePlugin(plan.plugin.plugin);
    plan.plugin.plugin = plugin.string();
    OutputTarget output(plan.outputs.output);
    std::optional<ReplacingFile> plot;
    if (plan.outputs.plot) {
        plot.emplace(*plan.outputs.plot);
    }
    // Both targets point into locals of this function, which live until the commits below.
    const RenderTargets targets{output, plot ? &*plot : nullptr};
    runPluginChild(
        plugin,
        [&](ChildReport& report) {
            return runCommand([&] { renderInChild(plan, targets, scheduled, report); }, std::cerr);
        },
        plan.limit);
    // Reached only when runPluginChild returns normally; if it throws, neither file is committed.
    output.commit();
    if (plot) {
        plot->commit();
    }
}

}  // namespace kestrune
