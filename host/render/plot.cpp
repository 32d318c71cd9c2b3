/*
 * Draws the plot with cairo into an in-memory image and streams it as PNG to a file descriptor.
 * plotWaveforms lays out two equal panels. A Painter then draws the background, each panel with
 * its envelope, the time axis under the output panel and the markers across both. Every x comes
 * from Painter::xAt over the longer of the two durations, so both panels and the markers share one
 * time scale. A failed write is caught in the stream callback and turned into a HostError.
 */
#include "host/render/plot.h"

#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

#include "host/common/host_error.h"

namespace kestrune {

namespace {

constexpr int kWidth = 1400;
constexpr int kHeight = 720;
constexpr double kLeft = 70.0;
constexpr double kRight = 20.0;
constexpr double kTop = 70.0;
constexpr double kBottom = 40.0;
constexpr double kPanelGap = 30.0;
constexpr int kLabelRows = 3;
constexpr double kMargin = 4.0;  // no text closer to the picture's edge

struct Area {
    double x;
    double y;
    double width;
    double height;
};

// These let unique_ptr free the surface and the context on every path, including the throw after a
// failed write.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};

// Smallest of 1, 2, 5, 10, 20, 50, ... seconds that gives at most 16 ticks.
double tickStep(double seconds) {
    double step = 0.1;
    // The factors repeat 2, 2.5, 2, so the steps run 0.1, 0.2, 0.5, 1, 2, 5, 10 and on. For 10
    // seconds, 0.1, 0.2 and 0.5 give 100, 50 and 20 ticks, so 1 is chosen.
    for (int i = 0; seconds / step > 16.0; ++i) {
        step *= (i % 3 == 1) ? 2.5 : 2.0;
    }
    return step;
}

// The highest row whose last label ends before `x`, so labels at one time stack in their order;
// when every row is taken, the one that frees first.
size_t labelRow(const std::array<double, kLabelRows>& rowEnds, double x) {
    // Rows are tried from the top down; a row is free once its last label ended at or before x.
    const auto free =
        std::find_if(rowEnds.begin(), rowEnds.end(), [x](double end) { return end <= x; });
    const auto row =
        free != rowEnds.end() ? free : std::min_element(rowEnds.begin(), rowEnds.end());
    return static_cast<size_t>(row - rowEnds.begin());
}

class Painter {
public:
    Painter(cairo_t* context, double totalSeconds) : cairo(context), seconds(totalSeconds) {}

    double xAt(const Area& area, double time) const {
        // Zero total seconds puts every time at the left edge instead of dividing by zero.
        return area.x + area.width * (seconds > 0.0 ? time / seconds : 0.0);
    }

    void background() {
        cairo_set_source_rgb(cairo, 1.0, 1.0, 1.0);
        cairo_paint(cairo);
    }

    void panel(const Area& area, const WaveformEnvelope& audio, const char* title) {
        cairo_set_source_rgb(cairo, 0.96, 0.96, 0.97);
        cairo_rectangle(cairo, area.x, area.y, area.width, area.height);
        cairo_fill(cairo);
        cairo_set_source_rgb(cairo, 0.75, 0.75, 0.78);
        cairo_set_line_width(cairo, 1.0);
        cairo_move_to(cairo, area.x, area.y + area.height / 2.0);
        cairo_line_to(cairo, area.x + area.width, area.y + area.height / 2.0);
        cairo_stroke(cairo);
        envelope(area, audio);
        cairo_set_source_rgb(cairo, 0.1, 0.1, 0.1);
        cairo_set_font_size(cairo, 13.0);
        cairo_move_to(cairo, 8.0, area.y + area.height / 2.0 + 4.0);
        cairo_show_text(cairo, title);
    }

    void timeAxis(const Area& area) {
        const double step = tickStep(seconds);
        cairo_set_source_rgb(cairo, 0.2, 0.2, 0.2);
        cairo_set_font_size(cairo, 11.0);
        cairo_set_line_width(cairo, 1.0);
        // The 1e-9 slack keeps the last tick when the repeated adding of step lands just past
        // `seconds`.
        for (double time = 0.0; time <= seconds + 1e-9; time += step) {
            // Rounding and then adding 0.5 puts the 1-pixel line on a pixel's centre, so it draws
            // sharp.
            const double x = std::round(xAt(area, time)) + 0.5;
            cairo_move_to(cairo, x, area.y + area.height);
            cairo_line_to(cairo, x, area.y + area.height + 5.0);
            cairo_stroke(cairo);
            char text[32];
            std::snprintf(text, sizeof text, "%g s", std::round(time * 1000.0) / 1000.0);
            cairo_move_to(cairo, insidePicture(x - 10.0, textWidth(text)),
                          area.y + area.height + 18.0);
            cairo_show_text(cairo, text);
        }
    }

    // A dashed line from the labels down through both panels, the name staggered in rows.
    void markers(const std::vector<PlotMarker>& list, double bottom, const Area& axis) {
        std::array<double, kLabelRows> rowEnds{};
        // A far negative end makes every row free for the first marker.
        rowEnds.fill(-1.0e9);
        cairo_set_font_size(cairo, 11.0);
        for (const PlotMarker& marker : list) {
            const double x = std::round(xAt(axis, marker.seconds)) + 0.5;
            const double width = textWidth(marker.label.c_str());
            const auto row = labelRow(rowEnds, x);
            // The row stays taken up to the label's end plus 6 pixels.
            rowEnds[row] = x + width + 6.0;
            // Rows sit 15 pixels apart from y 18, at 18, 33 and 48, all above the panels' top at
            // 70.
            const double labelY = 18.0 + 15.0 * static_cast<double>(row);
            cairo_set_source_rgba(cairo, 0.8, 0.15, 0.1, 0.8);
            const std::array<double, 2> dash{4.0, 3.0};
            cairo_set_dash(cairo, dash.data(), 2, 0.0);
            cairo_move_to(cairo, x, labelY + 3.0);
            cairo_line_to(cairo, x, bottom);
            cairo_stroke(cairo);
            cairo_set_dash(cairo, nullptr, 0, 0.0);
            cairo_set_source_rgb(cairo, 0.6, 0.1, 0.05);
            cairo_move_to(cairo, insidePicture(x + 2.0, width), labelY);
            cairo_show_text(cairo, marker.label.c_str());
        }
    }

private:
    double textWidth(const char* text) {
        cairo_text_extents_t extents;
        cairo_text_extents(cairo, text, &extents);
        // Uses the advance, the distance the pen moves, at the current font size, so the size must
        // be set before measuring.
        return extents.x_advance;
    }

    // Where a text of `width` starting at `x` is moved to stay inside the picture.
    static double insidePicture(double x, double width) {
        // Example: a 60-pixel label at x 1380 moves to 1400 - 4 - 60 = 1336, and one at x 0 moves
        // to 4. A text wider than the picture starts at the left margin.
        return std::max(kMargin, std::min(x, kWidth - kMargin - width));
    }

    // For each pixel column, the lowest and highest sample of any channel in that span of time.
    void envelope(const Area& area, const WaveformEnvelope& audio) {
        if (audio.frames() == 0 || seconds <= 0.0) {
            return;
        }
        cairo_set_source_rgb(cairo, 0.15, 0.35, 0.65);
        const double middle = area.y + area.height / 2.0;
        const double scale = area.height / 2.0;
        // Frames are counted over the longer duration, so a shorter signal fills only the left
        // part of its panel.
        const auto totalFrames = static_cast<int64_t>(std::llround(seconds * audio.sampleRate()));
        const std::vector<WaveformEnvelope::Range> columns =
            audio.columns(static_cast<size_t>(area.width), totalFrames);
        for (size_t column = 0; column < columns.size(); ++column) {
            const double top =
                middle - scale * std::clamp(static_cast<double>(columns[column].high), -1.0, 1.0);
            const double bottom =
                middle - scale * std::clamp(static_cast<double>(columns[column].low), -1.0, 1.0);
            // Every column is at least one pixel tall, so silence still shows as a line; all
            // columns are filled at once below.
            cairo_rectangle(cairo, area.x + static_cast<double>(column), top, 1.0,
                            std::max(1.0, bottom - top));
        }
        cairo_fill(cairo);
    }

    cairo_t* cairo;
    double seconds;
};

// Where cairo writes the picture, and the system's reason when a write failed (cairo's own
// status only says that one did).
struct PngTarget {
    int descriptor;
    // Holds the failed write's errno, or ENOSPC when write returned 0; it stays 0 while no write
    // has failed.
    int error = 0;
};

cairo_status_t writeToDescriptor(void* closure, const unsigned char* data, unsigned int length) {
    auto& target = *static_cast<PngTarget*>(closure);
    // Loops because write may take fewer bytes than asked; an interrupted call is retried.
    while (length > 0) {
        const ssize_t written = write(target.descriptor, data, length);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // A write of 0 bytes counts as a full disk, so the loop cannot spin forever.
            target.error = written < 0 ? errno : ENOSPC;
            return CAIRO_STATUS_WRITE_ERROR;
        }
        data += written;
        length -= static_cast<unsigned int>(written);
    }
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

void plotWaveforms(int descriptor, const std::filesystem::path& name, const WaveformEnvelope& input,
                   const WaveformEnvelope& output, const std::vector<PlotMarker>& markers) {
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight));
    std::unique_ptr<cairo_t, ContextDeleter> cairo(cairo_create(surface.get()));
    // Each panel is (720 - 70 - 40 - 30) / 2 = 290 pixels high and 1400 - 70 - 20 = 1310 wide,
    // with the output panel 30 pixels below the input.
    const double panelHeight = (kHeight - kTop - kBottom - kPanelGap) / 2.0;
    const double width = kWidth - kLeft - kRight;
    const Area inputArea{kLeft, kTop, width, panelHeight};
    const Area outputArea{kLeft, kTop + panelHeight + kPanelGap, width, panelHeight};

    Painter painter(cairo.get(), std::max(input.seconds(), output.seconds()));
    painter.background();
    painter.panel(inputArea, input, "input");
    painter.panel(outputArea, output, "output");
    painter.timeAxis(outputArea);
    // Marker lines run from their labels down to the output panel's foot, through both panels.
    // Their x comes from the output area, which has the input area's x and width.
    painter.markers(markers, outputArea.y + outputArea.height, outputArea);

    cairo_surface_flush(surface.get());
    PngTarget target{descriptor};
    const cairo_status_t status =
        cairo_surface_write_to_png_stream(surface.get(), writeToDescriptor, &target);
    if (status != CAIRO_STATUS_SUCCESS) {
        // When no write failed, cairo's own status text is given instead.
        throw HostError(name, std::string("cannot write the plot: ") +
                                  (target.error != 0 ? std::strerror(target.error)
                                                     : cairo_status_to_string(status)));
    }
}

}  // namespace kestrune
