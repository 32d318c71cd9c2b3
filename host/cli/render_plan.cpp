#include "host/cli/render_plan.h"

#include <cmath>
#include <iostream>

#include "host/audio/audio_file.h"
#include "host/audio/audio_file_writer.h"
#include "host/audio/memory_audio.h"
#include "host/cli/progress_bar.h"
#include "host/common/host_error.h"
#include "host/midi/midi_commands.h"
#include "host/midi/timeline.h"
#include "host/render/plot.h"
#include "host/render/render_loop.h"

namespace kestrune {

namespace {

// Also true for two names of one file (a link, "./x" and "x").
bool samePath(const std::filesystem::path& a, const std::filesystem::path& b) {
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

void checkFolderExists(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path();
    std::error_code error;
    if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
        throw HostError(file, "the folder " + folder.string() + " does not exist");
    }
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
    settings.tailFrames = static_cast<int64_t>(std::llround(plan.tailSeconds * plan.input->sampleRate()));
    return settings;
}

void warnAboutLateMessages(const RenderPlan& plan, size_t late) {
    if (late > 0 && !plan.quiet) {
        std::cerr << "kestrune: " << late
                  << " command(s) come after the end of the render and were not sent"
                     " (--tail renders longer)\n";
    }
}

}  // namespace

void checkOutputPath(const std::filesystem::path& output,
                     const std::optional<std::filesystem::path>& input) {
    if (input && samePath(output, *input)) {
        throw HostError(output, "the output would overwrite the input; choose another output file");
    }
    outputFormatFor(output);
    checkFolderExists(output);
    std::error_code error;
    if (std::filesystem::is_directory(output, error)) {
        throw HostError(output, "is a folder, not an output file");
    }
}

void checkPlotPath(const std::optional<std::filesystem::path>& plot,
                   const std::filesystem::path& output,
                   const std::optional<std::filesystem::path>& input) {
    if (!plot) {
        return;
    }
    if ((input && samePath(*plot, *input)) || samePath(*plot, output)) {
        throw HostError(*plot, "the plot would overwrite the input or the output");
    }
    checkFolderExists(*plot);
}

// Streams the input through the plug-in into the output file; with a plot, renders in memory,
// since the picture needs the whole of both.
void runRenderPlan(RenderPlan& plan) {
    const std::vector<ScheduledMessage> scheduled =
        scheduleMessages(plan.messages, plan.input->sampleRate());
    const std::unique_ptr<Plugin> plugin = setUpPlugin(plan.plugin);
    const RenderSettings settings = renderSettingsFor(plan);
    ProgressBar progressBar(!plan.quiet && ProgressBar::stderrIsTerminal());
    const ProgressReport progress = [&progressBar](double fraction) { progressBar.update(fraction); };
    const auto outputs = static_cast<size_t>(plugin->record().numOutputs);
    if (!plan.plot) {
        AudioFileWriter writer(plan.output, plan.input->sampleRate(), outputs);
        const size_t late = render(*plugin, *plan.input, writer, scheduled, settings, progress);
        warnAboutLateMessages(plan, late);
        writer.finish();
        return;
    }
    MemorySource input(readAll(*plan.input));
    MemorySink output(input.sampleRate(), outputs);
    const size_t late = render(*plugin, input, output, scheduled, settings, progress);
    warnAboutLateMessages(plan, late);
    writeAudioFile(plan.output, output.audio());
    plotWaveforms(*plan.plot, input.audio(), output.audio(), markersFor(plan.messages));
}

}  // namespace kestrune
