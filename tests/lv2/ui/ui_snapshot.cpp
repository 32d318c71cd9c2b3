// ui_snapshot LIBRARY OUT.png WIDTH HEIGHT: opens the face on the X display as ui_window_test
// does, feeds it the reports of a stereo loop being overdubbed (a beat, one hit clipped) and keeps
// the window's picture. scripts/ui_screenshot.sh makes the README's picture with it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lv2/ports.h"
#include "tests/lv2/ui/report_atoms.h"
#include "tests/lv2/ui/ui_host.h"

using namespace kestrune;
using namespace kestrune::lv2_test;

namespace {

// Eight beats of decaying hits over a quiet pad; the sixth hit clips on the left channel.
OverviewBins beat(int channel) {
    OverviewBins bins;
    constexpr uint32_t kBinsPerBeat = lv2::report::kOverviewBins / 8;
    for (uint32_t bin = 0; bin < lv2::report::kOverviewBins; ++bin) {
        const double sinceHit = static_cast<double>(bin % kBinsPerBeat);
        const int hit = static_cast<int>(bin / kBinsPerBeat);
        const double accent = hit % 2 == 0 ? 0.75 : 0.5;
        const double pad = 0.12 + 0.05 * std::sin(bin * 0.09 + channel);
        double level = pad + accent * std::exp(-sinceHit / 9.0) * (0.9 + 0.1 * std::sin(bin * 1.7));
        if (channel == 0 && hit == 5 && sinceHit < 4) {
            level = 1.0;
        }
        bins.highs[bin] = static_cast<float>(std::min(level, 1.0));
        bins.lows[bin] = static_cast<float>(-std::min(level * (0.85 + 0.1 * channel), 1.0));
    }
    return bins;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: ui_snapshot LIBRARY OUT.png WIDTH HEIGHT\n");
        return 2;
    }
    const int width = std::atoi(argv[3]);
    const int height = std::atoi(argv[4]);
    UiHost host(argv[1], width, height);
    if (!host.error().empty()) {
        std::fprintf(stderr, "ui_snapshot: %s\n", host.error().c_str());
        return 1;
    }
    host.resize(width, height);
    ReportForge forge(host.urids().mapFeature());
    const uint32_t notify = lv2::ports::notify(2);
    StateReport state;
    state.channels = 2;
    state.length = 4 * 44100;
    state.seconds = 4.0f;
    state.position = state.length * 43 / 100;
    state.marker = state.length / 4;
    state.recording = true;
    state.inputPeak = 0.5f;
    state.loopPeak = 0.8f;
    host.sendReport(notify, forge.state(state));
    for (int channel = 0; channel < 2; ++channel) {
        const OverviewBins bins = beat(channel);
        host.sendReport(notify, forge.overview(channel, 0, bins.lows, bins.highs));
    }
    host.setControl(lv2::ports::kFeedback, 0.9f);
    host.setControl(lv2::ports::kLoopMix, 0.8f);
    host.setControl(lv2::ports::kDryMix, 1.0f);
    const Picture picture = host.grab();
    if (picture.width != width || !picture.writePng(argv[2])) {
        std::fprintf(stderr, "ui_snapshot: could not write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
