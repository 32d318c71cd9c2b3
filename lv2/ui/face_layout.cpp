/*
 * Divides the window top to bottom into the status line, a waveform 42 % of the height and a lower
 * band, split into three slider rows on the left and a five-wide button grid on the right. The hit
 * tests and value mappings read the same rectangles layoutFace builds, so drawing and input agree.
 */
#include "lv2/ui/face_layout.h"

#include <algorithm>
#include <cmath>

namespace kestrune::lv2::ui {

FaceLayout layoutFace(double width, double height) {
    FaceLayout layout;
    // At least 1, so scale and every size stay positive for a zero-sized window.
    layout.width = std::max(width, 1.0);
    layout.height = std::max(height, 1.0);
    const double w = layout.width;
    const double h = layout.height;
    // Follows the tighter axis, within 0.3 and 4: 1600 by 300 gives min(2, 1) = 1.
    layout.scale = std::clamp(std::min(w / kPreferredWidth, h / kPreferredHeight), 0.3, 4.0);
    // 8 px at scale 1, but at most a fortieth of the shorter side.
    const double gap = std::min(8 * layout.scale, std::min(w, h) / 40);

    // The status line keeps room for legible type in a small window.
    const double statusHeight = std::min(std::max(h * 0.11, 30.0), h * 0.2);
    layout.status = {gap, gap, w - 2 * gap, statusHeight};
    layout.waveform = {gap, layout.status.bottom() + gap / 2, w - 2 * gap, h * 0.42};

    // Below the waveform: the sliders on the left, the buttons on the right.
    const double lowerTop = layout.waveform.bottom() + gap;
    const double lowerHeight = h - gap - lowerTop;
    // 34 % of the width left after three gaps: left edge, between the parts, right edge.
    const double slidersWidth = (w - 3 * gap) * 0.34;
    const double rowHeight = lowerHeight / kControls;
    for (int i = 0; i < kControls; ++i) {
        const Rect row{gap, lowerTop + i * rowHeight, slidersWidth, rowHeight};
        layout.sliderRows[i] = row;
        // The label takes the row's left part, the value its right end; the knob's half width
        // stays clear of both.
        const double trackLeft = row.x + row.width * 0.38;
        const double trackRight = row.right() - row.width * 0.22;
        // The track spans 38 % to 78 % of the row's width and its middle 60 % in height.
        layout.sliderTracks[i] = {trackLeft, row.y + row.height * 0.2, trackRight - trackLeft,
                                  row.height * 0.6};
    }

    const double buttonsLeft = 2 * gap + slidersWidth;
    const double buttonsWidth = w - gap - buttonsLeft;
    // Rows round up: 12 buttons in five columns need three.
    const int rows = (kButtons + kButtonColumns - 1) / kButtonColumns;
    const double cellWidth = buttonsWidth / kButtonColumns;
    const double cellHeight = lowerHeight / rows;
    const double inner = gap / 2;
    for (int i = 0; i < kButtons; ++i) {
        const int column = i % kButtonColumns;
        const int row = i / kButtonColumns;
        // Each button is inset a quarter gap inside its cell, leaving half a gap between
        // neighbours.
        layout.buttons[i] = {buttonsLeft + column * cellWidth + inner / 2,
                             lowerTop + row * cellHeight + inner / 2, cellWidth - inner,
                             cellHeight - inner};
    }
    return layout;
}

std::optional<int> buttonAt(const FaceLayout& layout, double x, double y) {
    for (int i = 0; i < kButtons; ++i) {
        if (layout.buttons[i].contains(x, y)) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<Control> sliderAt(const FaceLayout& layout, double x, double y) {
    for (int i = 0; i < kControls; ++i) {
        if (layout.sliderRows[i].contains(x, y)) {
            return static_cast<Control>(i);
        }
    }
    return std::nullopt;
}

float sliderValueAt(const Rect& track, double x) {
    // A track of no width maps every x to 0 instead of dividing by zero.
    if (track.width <= 0) {
        return 0;
    }
    return static_cast<float>(std::clamp((x - track.x) / track.width, 0.0, 1.0));
}

double sliderXOf(const Rect& track, float value) {
    return track.x + track.width * std::clamp(static_cast<double>(value), 0.0, 1.0);
}

double waveformXOf(const Rect& waveform, double fraction) {
    return waveform.x + waveform.width * std::clamp(fraction, 0.0, 1.0);
}

}  // namespace kestrune::lv2::ui
