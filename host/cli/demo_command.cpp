/*
 * Renders the demo with no input file. It synthesises a mono phrase of plucked notes into memory,
 * parses a built-in cue sheet and sets three plug-in parameters by index. It then hands all of
 * this to runRenderPlan with the outputs the user gave. Note times are in seconds and line up with
 * the two-second loop the cue sheet makes.
 */
#include "host/cli/demo_command.h"

#include <CLI/CLI.hpp>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "host/audio/memory_audio.h"
#include "host/cli/render_plan.h"
#include "host/midi/cue_sheet.h"
#include "host/plugin/parameter_settings.h"

namespace kestrune {

namespace {

constexpr int32_t kDemoSampleRate = 44100;
constexpr double kDemoSeconds = 18.0;

struct Note {
    double start;     // seconds
    double midiNote;  // 69 = A 440 Hz
    double length;    // seconds
};

// First bar: a rising and falling figure in A minor, in eighths at 120 beats a minute.
constexpr std::array<Note, 8> kFirstPhrase{{
    {0.00, 57, 0.25},
    {0.25, 60, 0.25},
    {0.50, 64, 0.25},
    {0.75, 69, 0.25},
    {1.00, 67, 0.25},
    {1.25, 64, 0.25},
    {1.50, 62, 0.25},
    {1.75, 60, 0.25},
}};

// Third bar: a slower answer an octave up, overdubbed onto the loop.
constexpr std::array<Note, 4> kSecondPhrase{{
    {4.00, 76, 0.5},
    {4.50, 74, 0.5},
    {5.00, 72, 0.5},
    {5.50, 69, 0.5},
}};

// Equal temperament from A 440: note 57 gives 440 × 2^(-12/12) = 220 Hz.
double frequencyOf(double midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0); }

// A plucked tone: a few harmonics under a fast attack and an exponential decay.
void addPluck(std::vector<float>& samples, int32_t sampleRate, const Note& note) {
    const double frequency = frequencyOf(note.midiNote);
    const auto first = static_cast<size_t>(note.start * sampleRate);
    // Each tone rings for 1.6 times the note's length. A 0.25 s note starting at 0.25 s covers
    // samples 11025 to 28664 at 44100 Hz and overlaps the next notes, which are added on top.
    const auto count = static_cast<size_t>(note.length * 1.6 * sampleRate);
    // Samples past the buffer's end are dropped, so a note near the end is cut short rather than
    // growing the buffer.
    for (size_t i = 0; i < count && first + i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        // A linear attack, full after 5 ms (t × 200 reaches 1 at t = 0.005), times a decay that
        // falls by a factor of e^6 each second.
        const double envelope = std::min(1.0, t * 200.0) * std::exp(-t * 6.0);
        double tone = 0.0;
        for (int harmonic = 1; harmonic <= 4; ++harmonic) {
            tone +=
                std::sin(2.0 * std::numbers::pi * frequency * harmonic * t) / (harmonic * harmonic);
        }
        samples[first + i] += static_cast<float>(0.25 * envelope * tone);
    }
}

AudioBuffer synthesiseDemoPhrase(int32_t sampleRate) {
    AudioBuffer audio;
    audio.sampleRate = sampleRate;
    // One channel of 18 s, 793800 frames at 44100 Hz, silent until the notes are added.
    audio.channels.assign(1, std::vector<float>(static_cast<size_t>(kDemoSeconds * sampleRate)));
    for (const Note& note : kFirstPhrase) {
        addPluck(audio.channels[0], sampleRate, note);
    }
    for (const Note& note : kSecondPhrase) {
        addPluck(audio.channels[0], sampleRate, note);
    }
    return audio;
}

const char* demoCueSheet() {
    return R"(# A two-second loop: recorded, overdubbed, then reversed, slowed and doubled.
0.0   loop-length 2
0.0   record        # record the first phrase
2.0   record        # stop: the loop plays it back
4.0   record        # overdub the answer
6.0   record
8.0   reverse       # the loop backwards
10.0  reverse
10.0  half-speed    # stretched to twice its length, an octave down
14.0  half-speed
14.0  double        # the loop followed by a copy of itself
)";
}

// Dry and loop both heard, the loop fading slowly while overdubbing (by index: 0 Feedback,
// 1 Loop Mix, 2 Dry Mix).
std::vector<ParameterSetting> demoParameterSettings() {
    return {{"0", 0.9f}, {"1", 0.8f}, {"2", 0.8f}};
}

}  // namespace

CLI::App* addDemoCommand(CLI::App& app, DemoOptions& options) {
    CLI::App* demo = app.add_subcommand("demo", "Render the built-in looper demo");
    demo->add_option("-o,--output", options.outputs.output, "Output audio file")
        ->capture_default_str();
    addPlotQuietForceOptions(*demo, options.outputs);
    return demo;
}

void runDemo(const DemoOptions& options) {
    // The outputs are checked before any audio is synthesised.
    checkRenderOutputs(options.outputs, {});
    RenderPlan plan;
    plan.plugin.settings = demoParameterSettings();
    plan.input = std::make_unique<MemorySource>(synthesiseDemoPhrase(kDemoSampleRate));
    plan.messages = parseCueSheet(demoCueSheet(), "demo cue sheet");
    plan.outputs = options.outputs;
    plan.format = outputFormatFor(options.outputs.output);
    checkRateFits(options.outputs.output, plan.format, kDemoSampleRate);
    runRenderPlan(plan);
}

}  // namespace kestrune
