/*
 * Prints the notes a render leaves on stderr, each prefixed "kestrune: ". The input notes cover
 * dropped channels, only for a named file, and any shortfall; the output notes come in the order
 * late messages, bad or clipped samples, then silence. Each note prints only when its condition
 * holds.
 */
#include "host/cli/render_warnings.h"

#include <iostream>

#include "host/plugin/plugin.h"
#include "host/render/dropped_channels.h"

namespace kestrune {

namespace {

void warnAboutLateMessages(size_t late) {
    if (late > 0) {
        std::cerr << "kestrune: " << late
                  << " command(s) come after the end of the render and were not sent"
                     " (--tail renders longer)\n";
    }
}

// A render that gave nothing but zeros is most often a looper with nothing recorded and its dry
// signal off, which is how it starts: the first render a user tries.
void warnAboutSilence(const std::filesystem::path& output, const SampleReport& samples,
                      bool looper) {
    // No silence note when there was sound, nothing was written, or non-finite samples were found:
    // those were written as zeros and already have a note of their own.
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
    // Non-finite and clipped samples are counted apart, so both notes can show for one output.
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

}  // namespace

void warn(const std::optional<std::string>& warning) {
    if (warning) {
        std::cerr << "kestrune: " << *warning << "\n";
    }
}

void warnAboutTheInput(const std::string& inputName, const AudioSource& input,
                       const Plugin& plugin) {
    if (!inputName.empty()) {
        // Dropped channels are checked only for a file; the shortfall check below runs for made
        // sound too.
        warn(droppedChannelsWarning(inputName, input.channelCount(),
                                    static_cast<size_t>(plugin.heardInputs()),
                                    plugin.path().filename().string()));
    }
    warn(input.shortfall());
}

void warnAboutTheOutput(const std::filesystem::path& output, size_t lateMessages,
                        const SampleReport& samples, bool looper) {
    warnAboutLateMessages(lateMessages);
    warnAboutSamples(output, samples);
    warnAboutSilence(output, samples, looper);
}

}  // namespace kestrune
