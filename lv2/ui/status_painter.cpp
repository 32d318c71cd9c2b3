// The status line: whether the loop records, its length, the marker, the direction and the speed,
// and two meters (the input and the loop as it plays).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "lv2/ui/cairo_text.h"
#include "lv2/ui/face_painter.h"

namespace kestrune::lv2::ui {

namespace {

// Two decimals and a unit, so 3.456 becomes "3.46 s"; snprintf truncates anything past the 32-byte
// buffer.
std::string seconds(double value) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.2f s", value);
    return text.data();
}

// The status line's columns, as fractions of its width.
struct Columns {
    Rect badge, length, marker, direction, speed, meters;
};

Columns columnsOf(const Rect& line) {
    // The shares add to 1.00, and each box starts where the previous ends: on a 1000-pixel line
    // the badge takes 120, and the length column runs from 120 to 310.
    constexpr std::array<double, 6> kShares{0.12, 0.19, 0.19, 0.15, 0.13, 0.22};
    std::array<Rect, 6> boxes{};
    double x = line.x;
    for (size_t i = 0; i < kShares.size(); ++i) {
        boxes[i] = {x, line.y, line.width * kShares[i], line.height};
        x += boxes[i].width;
    }
    return {boxes[0], boxes[1], boxes[2], boxes[3], boxes[4], boxes[5]};
}

// Shrinks by dx and dy on both sides; a width or height the insets would make negative becomes 0.
Rect inset(const Rect& rect, double dx, double dy) {
    return {rect.x + dx, rect.y + dy, std::max(0.0, rect.width - 2 * dx),
            std::max(0.0, rect.height - 2 * dy)};
}

// One rounded path, then filled or stroked by branch; an unknown status wins over recording.
void paintBadge(cairo_t* cr, const Rect& box, const FaceState& state, double scale) {
    const Rect badge = inset(box, 0, box.height * 0.1);
    // The badge shape takes 90% of the column, leaving a gap before the length figure.
    roundedRect(cr, {badge.x, badge.y, badge.width * 0.9, badge.height}, 5 * scale);
    const Rect label{badge.x + badge.width * 0.08, badge.y, badge.width * 0.74, badge.height};
    if (!state.statusKnown) {
        setColour(cr, palette::kPanelEdge);
        cairo_fill(cr);
        textInBox(cr, "NO STATE", label, 15 * scale, Align::centre, palette::kText, true);
    } else if (state.status.recording) {
        setColour(cr, palette::kRecording);
        cairo_fill(cr);
        textInBox(cr, "\u25CF REC", label, 17 * scale, Align::centre, palette::kText, true);
    } else {
        setColour(cr, palette::kPanelEdge);
        cairo_set_line_width(cr, 1.5 * scale);
        cairo_stroke(cr);
        textInBox(cr, "PLAY", label, 15 * scale, Align::centre, palette::kDimText, true);
    }
}

// A value with its caption above it, dim, in one column.
void paintFigure(cairo_t* cr, const Rect& box, const char* caption, const std::string& value,
                 double scale) {
    // The caption takes the top 38% of the box, the value the remaining 62%, both at 92% of its
    // width.
    const Rect top{box.x, box.y, box.width * 0.92, box.height * 0.38};
    const Rect bottom{box.x, box.y + box.height * 0.38, box.width * 0.92, box.height * 0.62};
    textInBox(cr, caption, top, 10 * scale, Align::left, palette::kDimText);
    textInBox(cr, value, bottom, 17 * scale, Align::left, palette::kText, true);
}

// A peak level as a bar over -60..0 dBFS.
void paintMeter(cairo_t* cr, const Rect& row, const char* caption, float peak, double scale) {
    const Rect label{row.x, row.y, row.width * 0.3, row.height};
    textInBox(cr, caption, label, 10 * scale, Align::left, palette::kDimText);
    const Rect bar{row.x + row.width * 0.32, row.y + row.height * 0.25, row.width * 0.68,
                   row.height * 0.5};
    setColour(cr, palette::kTrack);
    cairo_rectangle(cr, bar.x, bar.y, bar.width, bar.height);
    cairo_fill(cr);
    // Example: a peak of 0.1 is -20 dBFS and fills (−20+60)/60, two thirds of the bar; 0 reads as
    // -60 and leaves it empty.
    const double decibels = peak > 0 ? 20 * std::log10(peak) : -60.0;
    // Peaks under -60 dBFS clamp to an empty bar, and 0 dBFS or more to a full one.
    const double fill = std::clamp((decibels + 60) / 60, 0.0, 1.0);
    // A peak at or above 1.0 turns the bar to the clipped colour.
    setColour(cr, peak >= 1.0f ? palette::kClippedWave : palette::kAccent);
    cairo_rectangle(cr, bar.x, bar.y, bar.width * fill, bar.height);
    cairo_fill(cr);
}

}  // namespace

void paintStatusLine(cairo_t* cr, const FaceLayout& layout, const FaceState& state) {
    const Columns columns = columnsOf(layout.status);
    const double scale = layout.scale;
    paintBadge(cr, columns.badge, state, scale);
    const Rect text = inset(columns.length, 8 * scale, 0);
    if (!state.statusKnown) {
        // With no status the message runs from the length column up to the meters, across the
        // marker, direction and speed columns.
        const Rect wide{text.x, text.y, columns.meters.x - text.x, text.height};
        textInBox(cr, "Loop state unknown: no reports from the plug-in", wide, 14 * scale,
                  Align::left, palette::kDimText);
        return;
    }
    const LoopStatus& status = state.status;
    // Converts the marker from frames to seconds: 96000 frames over 2.0 s with the marker at 48000
    // shows "1.00 s". An empty loop gives 0, so the marker reads 0.00 s.
    const double secondsPerFrame =
        status.length > 0 ? static_cast<double>(status.seconds) / static_cast<double>(status.length)
                          : 0;
    paintFigure(cr, text, "LENGTH", seconds(status.seconds), scale);
    paintFigure(cr, inset(columns.marker, 8 * scale, 0), "MARKER",
                seconds(static_cast<double>(status.marker) * secondsPerFrame), scale);
    paintFigure(cr, inset(columns.direction, 8 * scale, 0), "DIRECTION",
                status.reverse ? "\u25C0 Reverse" : "Forward \u25B6", scale);
    paintFigure(cr, inset(columns.speed, 8 * scale, 0), "SPEED",
                status.halfSpeed ? "\u00BD \u00D7" : "1 \u00D7", scale);
    // The meter column is split into two stacked rows of equal height, input above loop.
    const Rect meters = inset(columns.meters, 4 * scale, columns.meters.height * 0.08);
    const Rect inputRow{meters.x, meters.y, meters.width, meters.height / 2};
    const Rect loopRow{meters.x, meters.y + meters.height / 2, meters.width, meters.height / 2};
    paintMeter(cr, inputRow, "IN", status.inputPeak, scale);
    paintMeter(cr, loopRow, "LOOP", status.loopPeak, scale);
}

}  // namespace kestrune::lv2::ui
