// The face's redraw of a whole frame at 800 x 300 pixels, painted into an image surface: a stereo
// loop with sound in every bin, recording, with the play head and the marker on it. Hosts idle a
// UI about 30 times a second; the goal is 2 ms a frame.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>

#include "lv2/ui/face_layout.h"
#include "lv2/ui/face_painter.h"

namespace {

using namespace kestrune::lv2::ui;

FaceState busyLoop() {
    FaceState state;
    state.statusKnown = true;
    state.status = {4 * 44100, 4.0f, 2, 70000, 44100, false, false, true, 0.5f, 0.9f};
    for (ChannelOverview& channel : state.overview) {
        for (uint32_t bin = 0; bin < kestrune::lv2::report::kOverviewBins; ++bin) {
            const float level = 0.2f + 0.7f * std::fabs(std::sin(static_cast<float>(bin) * 0.05f));
            channel.highs[bin] = level;
            channel.lows[bin] = -level * 0.9f;
        }
    }
    return state;
}

void uiRedraw(benchmark::State& bench) {
    constexpr int kWidth = 800;
    constexpr int kHeight = 300;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    const FaceLayout layout = layoutFace(kWidth, kHeight);
    FaceState state = busyLoop();
    for (auto _ : bench) {
        // The play head moves between frames, as it does while the loop plays.
        state.status.position = (state.status.position + 1470) % state.status.length;
        paintFace(cr, layout, state);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(uiRedraw)->Name("ui/redraw/800x300")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
