// Renders whose sound is kept in the repository: a short input through the looper under a cue
// sheet, at three block sizes, compared window by window with a golden file in tests/host/golden/.
// Any change in sound fails here. When the sound is meant to change, rewrite the files with
//   KESTRUNE_UPDATE_GOLDEN=1 ctest --test-dir build -R GoldenRender
// and commit them with the change that explains why.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/host/cli/cli_test_support.h"

namespace kestrune {

namespace {

using host_test::runKestrune;

constexpr int32_t kRate = 44100;
constexpr size_t kWindow = 1470;     // frames a golden line sums up: 1/30 of a second
constexpr double kTolerance = 1e-5;  // far below any audible change, far above float noise
constexpr int kBlockSizes[] = {37, 512, 4096};

// What a window of one channel sounds like: its peak, its loudness and its mean (which moves
// when the sound moves by a frame).
struct WindowSound {
    double peak = 0.0;
    double rms = 0.0;
    double mean = 0.0;
};

struct Fingerprint {
    size_t channels = 0;
    size_t frames = 0;
    std::vector<std::vector<WindowSound>> windows;  // [window][channel]
};

Fingerprint fingerprintOf(const AudioBuffer& audio) {
    Fingerprint print;
    print.channels = audio.channels.size();
    print.frames = print.channels == 0 ? 0 : audio.channels[0].size();
    for (size_t first = 0; first < print.frames; first += kWindow) {
        const size_t last = std::min(first + kWindow, print.frames);
        std::vector<WindowSound> window;
        for (const std::vector<float>& channel : audio.channels) {
            WindowSound sound;
            double squares = 0.0;
            for (size_t i = first; i < last; ++i) {
                sound.peak = std::max(sound.peak, std::abs(static_cast<double>(channel[i])));
                squares += static_cast<double>(channel[i]) * channel[i];
                sound.mean += channel[i];
            }
            const auto count = static_cast<double>(last - first);
            sound.rms = std::sqrt(squares / count);
            sound.mean /= count;
            window.push_back(sound);
        }
        print.windows.push_back(window);
    }
    return print;
}

std::string goldenText(const Fingerprint& print, const std::string& about) {
    std::ostringstream text;
    text.precision(9);
    text << "# " << about << "\n# per window of " << kWindow
         << " frames and per channel: peak, RMS, mean\n"
         << print.channels << " " << print.frames << "\n";
    for (const std::vector<WindowSound>& window : print.windows) {
        for (size_t c = 0; c < window.size(); ++c) {
            text << (c == 0 ? "" : "  ") << window[c].peak << " " << window[c].rms << " "
                 << window[c].mean;
        }
        text << "\n";
    }
    return text.str();
}

Fingerprint readGolden(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::string line;
    while (file.peek() == '#' && std::getline(file, line)) {
    }
    Fingerprint print;
    file >> print.channels >> print.frames;
    for (size_t first = 0; first < print.frames; first += kWindow) {
        std::vector<WindowSound> window(print.channels);
        for (WindowSound& sound : window) {
            file >> sound.peak >> sound.rms >> sound.mean;
        }
        print.windows.push_back(window);
    }
    if (!file) {
        print.frames = 0;  // a missing or cut file compares as no sound at all
    }
    return print;
}

void expectSameSound(const Fingerprint& heard, const Fingerprint& golden, const std::string& what) {
    ASSERT_EQ(heard.channels, golden.channels) << what;
    ASSERT_EQ(heard.frames, golden.frames) << what;
    for (size_t w = 0; w < heard.windows.size(); ++w) {
        for (size_t c = 0; c < heard.channels; ++c) {
            const WindowSound& a = heard.windows[w][c];
            const WindowSound& b = golden.windows[w][c];
            const std::string where = what + ", window " + std::to_string(w) + " (from " +
                                      std::to_string(static_cast<double>(w * kWindow) / kRate) +
                                      " s), channel " + std::to_string(c);
            EXPECT_NEAR(a.peak, b.peak, kTolerance) << where;
            EXPECT_NEAR(a.rms, b.rms, kTolerance) << where;
            EXPECT_NEAR(a.mean, b.mean, kTolerance) << where;
        }
    }
}

// Plucks: a tone of two partials per channel that starts again, decaying, every eighth of a
// second.
AudioBuffer plucks(int channels, double seconds) {
    AudioBuffer audio;
    audio.sampleRate = kRate;
    const auto frames = static_cast<size_t>(seconds * kRate);
    audio.channels.assign(static_cast<size_t>(channels), std::vector<float>(frames));
    for (int c = 0; c < channels; ++c) {
        const double frequency = 220.0 * (c + 1);
        for (size_t i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double sinceStart = std::fmod(t, 0.125);
            const double tone = std::sin(2.0 * M_PI * frequency * t) +
                                0.3 * std::sin(2.0 * M_PI * 3.0 * frequency * t);
            audio.channels[static_cast<size_t>(c)][i] =
                static_cast<float>(0.4 * std::exp(-sinceStart * 20.0) * tone);
        }
    }
    return audio;
}

struct GoldenCase {
    std::string name;  // also the golden file's name
    int inputChannels;
    double inputSeconds;
    std::vector<std::string> options;  // besides input, output and block size
};

void PrintTo(const GoldenCase& golden, std::ostream* out) { *out << golden.name; }

class GoldenRender : public testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenRender, SoundsAsKeptAtEveryBlockSize) {
    const GoldenCase& golden = GetParam();
    const host_test::TempFolder folder;
    writeAudioFile(folder / "in.wav", plucks(golden.inputChannels, golden.inputSeconds));
    const std::filesystem::path goldenFile =
        std::filesystem::path(PROJECT_SOURCE_DIR) / "tests/host/golden" / (golden.name + ".txt");
    const bool update = std::getenv("KESTRUNE_UPDATE_GOLDEN") != nullptr;
    for (const int block : kBlockSizes) {
        const std::filesystem::path output = folder / ("out-" + std::to_string(block) + ".wav");
        std::vector<std::string> arguments{
            "render",        "-i",      (folder / "in.wav").string(), "-o",
            output.string(), "--block", std::to_string(block),        "-q"};
        arguments.insert(arguments.end(), golden.options.begin(), golden.options.end());
        const auto run = runKestrune(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        const Fingerprint heard = fingerprintOf(readAudioFile(output));
        if (update && block == kBlockSizes[0]) {
            std::string about = "kestrune render -i in.wav -o out.wav -q";
            for (const std::string& option : golden.options) {
                about.append(" '").append(option).append("'");
            }
            host_test::writeText(goldenFile, goldenText(heard, about));
        }
        expectSameSound(heard, readGolden(goldenFile), "block size " + std::to_string(block));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Looper, GoldenRender,
    testing::Values(GoldenCase{"record_and_play_mono",
                               1,
                               0.5,
                               {"--tail", "1", "--set", "Dry Mix=0.5", "--cue",
                                "0 loop-length 1; 0.05 record; 0.4 record; 1.2 reverse"}},
                    GoldenCase{"overdub_half_speed_stereo",
                               2,
                               0.75,
                               {"--tail", "0.75", "--set", "Feedback=0.7", "--cue",
                                "0 loop-length 1; 0 record; 0.3 record; 0.5 record; 0.7 record; "
                                "1.0 half-speed; 1.3 double"}}),
    [](const testing::TestParamInfo<GoldenCase>& info) { return info.param.name; });

}  // namespace

}  // namespace kestrune
