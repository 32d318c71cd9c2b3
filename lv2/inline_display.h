// The small picture that Ardour shows in a mixer strip: the loop's waveform, the play head over
// it, and red while recording. The audio thread publishes what to draw (the overview, the
// position, whether it records) into relaxed atomics and asks the host for a redraw at most about
// 30 times a second when any of it changed; render() runs on the host's GUI thread and draws
// into a pixel buffer of its own, with no drawing library.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "loop/loop_overview.h"
#include "lv2/host_extensions.h"

namespace kestrune::lv2 {

class InlineDisplay {
public:
    // The colours, opaque ARGB32 (premultiplied is the same when opaque).
    static constexpr uint32_t kBackground = 0xFF1C1F24u;
    static constexpr uint32_t kRecordingBackground = 0xFF4A1216u;
    static constexpr uint32_t kWaveform = 0xFF59C48Eu;
    static constexpr uint32_t kRecordingWaveform = 0xFFF0473Cu;
    static constexpr uint32_t kPlayHead = 0xFFFFFFFFu;
    // The widest picture drawn and the tallest; a wider request gets no picture.
    static constexpr uint32_t kMaxWidth = 8192;
    static constexpr uint32_t kMaxHeight = 1024;

    // Audio thread: the bins of `overview` (all of them, when `binsChanged`), the play position
    // (0 to 1) and the recording state. True when the picture changed since the last call.
    bool publish(const LoopOverview& overview, bool binsChanged, float position, bool recording);

    // GUI thread. The picture is `width` wide and a third as tall (at least 8 rows, at most
    // `maxHeight`); null when no picture fits.
    InlineDisplaySurface* render(uint32_t width, uint32_t maxHeight);

    // The height render() chooses.
    static uint32_t heightFor(uint32_t width, uint32_t maxHeight);

private:
    void drawColumn(uint32_t x, uint32_t width, uint32_t height, uint32_t colour);

    std::array<std::atomic<float>, LoopOverview::kBins> lows{};
    std::array<std::atomic<float>, LoopOverview::kBins> highs{};
    std::atomic<float> position{0.0f};
    std::atomic<bool> recording{false};
    int32_t publishedHeadBin = -1;
    bool publishedRecording = false;

    std::vector<uint32_t> pixels;
    InlineDisplaySurface surface{};
};

}  // namespace kestrune::lv2
