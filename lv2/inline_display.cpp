/*
 * Hands the loop's picture from the audio thread to the GUI thread and draws it. publish() folds
 * each overview bin to one low/high pair, merging both channels when there are two, and stores it
 * with the play position and recording flag in relaxed atomics. render() reads them back into a
 * pixel buffer it reuses: the background first, then one waveform column per x, then a one-pixel
 * play head. Each atomic is read on its own, so one picture may mix values from two publishes.
 */
#include "lv2/inline_display.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace kestrune::lv2 {

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

}  // namespace

bool InlineDisplay::publish(const LoopOverview& overview, bool binsChanged, float playPosition,
                            bool isRecording) {
    if (binsChanged) {
        for (int32_t index = 0; index < LoopOverview::kBins; ++index) {
            float low = overview.bin(0, index).low;
            float high = overview.bin(0, index).high;
            if (overview.channels() == 2) {
                low = std::min(low, overview.bin(1, index).low);
                high = std::max(high, overview.bin(1, index).high);
            }
            lows[static_cast<size_t>(index)].store(low, kRelaxed);
            highs[static_cast<size_t>(index)].store(high, kRelaxed);
        }
    }
    position.store(playPosition, kRelaxed);
    recording.store(isRecording, kRelaxed);
    // Only the head's bin counts toward a redraw, so a head moving within one bin returns false;
    // publishedHeadBin starts at -1, so the first call returns true.
    const auto headBin = static_cast<int32_t>(playPosition * LoopOverview::kBins);
    const bool changed =
        binsChanged || headBin != publishedHeadBin || isRecording != publishedRecording;
    publishedHeadBin = headBin;
    publishedRecording = isRecording;
    return changed;
}

uint32_t InlineDisplay::heightFor(uint32_t width, uint32_t maxHeight) {
    // A third of the width, raised to 8, then capped by maxHeight and kMaxHeight: width 300 with
    // maxHeight 64 gives 64, width 12 gives 8.
    return std::min({std::max(width / 3, 8u), maxHeight, kMaxHeight});
}

InlineDisplaySurface* InlineDisplay::render(uint32_t width, uint32_t maxHeight) {
    const uint32_t height = heightFor(width, maxHeight);
    if (width == 0 || width > kMaxWidth || height == 0) {
        return nullptr;
    }
    try {
        // The buffer is kept between calls and only resized here; when memory runs out the host
        // gets no picture instead of an exception.
        pixels.resize(size_t{width} * height);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    const bool isRecording = recording.load(kRelaxed);
    std::fill(pixels.begin(), pixels.end(), isRecording ? kRecordingBackground : kBackground);
    const uint32_t waveform = isRecording ? kRecordingWaveform : kWaveform;
    for (uint32_t x = 0; x < width; ++x) {
        drawColumn(x, width, height, waveform);
    }
    const float head = std::clamp(position.load(kRelaxed), 0.0f, 1.0f);
    // A head at 1.0 would land one column past the right edge, so it is held at width - 1.
    const uint32_t headColumn =
        std::min(static_cast<uint32_t>(head * static_cast<float>(width)), width - 1);
    for (uint32_t y = 0; y < height; ++y) {
        pixels[size_t{y} * width + headColumn] = kPlayHead;
    }
    surface = {reinterpret_cast<unsigned char*>(pixels.data()), static_cast<int>(width),
               static_cast<int>(height), static_cast<int>(width * sizeof(uint32_t))};
    return &surface;
}

// Column x shows the bins under it, from the highest sample to the lowest, on a scale from 1 at
// the top to -1 at the bottom. A column that holds no sound stays background.
void InlineDisplay::drawColumn(uint32_t x, uint32_t width, uint32_t height, uint32_t colour) {
    const auto bins = static_cast<uint32_t>(LoopOverview::kBins);
    // Each column covers bins firstBin up to endBin; when the picture is wider than the bins,
    // neighbouring columns share a bin, since endBin is at least firstBin + 1.
    const uint32_t firstBin = x * bins / width;
    const uint32_t endBin = std::max((x + 1) * bins / width, firstBin + 1);
    // Starting at 0 keeps 0 inside the range, so a column of only positive samples still draws
    // down to the centre line.
    float low = 0.0f;
    float high = 0.0f;
    for (uint32_t index = firstBin; index < endBin; ++index) {
        low = std::min(low, lows[index].load(kRelaxed));
        high = std::max(high, highs[index].load(kRelaxed));
    }
    if (low == 0.0f && high == 0.0f) {
        return;
    }
    const auto row = [&](float value) {
        // Maps 1 to row 0 and -1 to row height, which the min holds at height - 1.
        const float fromTop = (1.0f - std::clamp(value, -1.0f, 1.0f)) * 0.5f;
        return std::min(static_cast<uint32_t>(fromTop * static_cast<float>(height)), height - 1);
    };
    for (uint32_t y = row(high); y <= row(low); ++y) {
        pixels[size_t{y} * width + x] = colour;
    }
}

}  // namespace kestrune::lv2
