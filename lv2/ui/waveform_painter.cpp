// The waveform overview, one lane per channel, with a tick for each second, the marker and the
// play head; red edges and a red ground while the loop records.
#include <algorithm>
#include <cmath>

#include "lv2/ui/cairo_text.h"
#include "lv2/ui/face_painter.h"

namespace kestrune::lv2::ui {

namespace {

// Below this a bin counts as silence and is not drawn at all (about -80 dBFS).
constexpr float kSilence = 1e-4f;

// Draws a one-pixel centre line, then each bin as a vertical bar from its low to its high around
// that line.
void paintLane(cairo_t* cr, const Rect& lane, const ChannelOverview& overview) {
    const double centre = lane.centreY();
    // A full-scale value reaches 46% of the lane height from the centre: in a lane of 100 pixels,
    // 46 pixels.
    const double half = lane.height * 0.46;
    setColour(cr, palette::kCentreLine);
    cairo_rectangle(cr, lane.x, std::round(centre), lane.width, 1);
    cairo_fill(cr);

    // Bins are spread evenly over the lane's width, so a bin's width can be fractional.
    const double binWidth = lane.width / report::kOverviewBins;
    // Clipped bins in a colour of their own: a take that clipped shows at a glance.
    for (bool clipped : {false, true}) {
        for (uint32_t bin = 0; bin < report::kOverviewBins; ++bin) {
            const float low = std::clamp(overview.lows[bin], -1.0f, 1.0f);
            const float high = std::clamp(overview.highs[bin], -1.0f, 1.0f);
            // Silence is judged on the clamped values; clipping below is judged on the raw ones.
            if (std::max(std::fabs(low), std::fabs(high)) < kSilence) {
                continue;
            }
            const bool binClipped = overview.highs[bin] >= 1.0f || overview.lows[bin] <= -1.0f;
            if (binClipped != clipped) {
                continue;
            }
            // Screen y grows downward, hence the subtraction: with centre 50 and half 46, a high
            // of 0.5 gives top 27 and a low of -0.5 gives bottom 73.
            const double top = centre - high * half;
            const double bottom = centre - low * half;
            const double x = lane.x + bin * binWidth;
            // The extra half pixel overlaps neighbouring bars so no gaps show, and a height of at
            // least 1 keeps flat bins visible.
            cairo_rectangle(cr, x, top, binWidth + 0.5, std::max(bottom - top, 1.0));
        }
        setColour(cr, clipped ? palette::kClippedWave : palette::kWave);
        cairo_fill(cr);
    }
}

void paintSecondTicks(cairo_t* cr, const Rect& wave, const LoopStatus& status, double scale) {
    // No ticks for a loop over 120 s or without a length. Example: 3.5 s draws ticks at 1, 2 and 3
    // s, at fractions 1/3.5, 2/3.5 and 3/3.5.
    if (status.seconds <= 0 || status.seconds > 120) {
        return;
    }
    // All ticks go into one path and are filled once, at 60% opacity.
    setColour(cr, palette::kDimText, 0.6);
    const double tick = 6 * scale;
    const double length = status.seconds;
    for (double second = 1; second < length; ++second) {
        const double x = std::round(waveformXOf(wave, second / length));
        cairo_rectangle(cr, x, wave.bottom() - tick, 1, tick);
    }
    cairo_fill(cr);
}

void paintMarker(cairo_t* cr, const Rect& wave, const FaceState& state, double scale) {
    const double fraction = state.markerFraction();
    if (fraction >= 1) {
        return;  // past the loop's end: recalling it starts the loop over
    }
    // Adding half a pixel puts a thin line on a pixel's centre rather than across two pixels.
    const double x = std::round(waveformXOf(wave, fraction)) + 0.5;
    setColour(cr, palette::kMarker);
    cairo_set_line_width(cr, std::max(1.0, 1.5 * scale));
    const double dashes[] = {4 * scale, 3 * scale};
    cairo_set_dash(cr, dashes, 2, 0);
    cairo_move_to(cr, x, wave.y);
    cairo_line_to(cr, x, wave.bottom());
    cairo_stroke(cr);
    // The dash pattern is cleared so the flag and every later stroke are solid.
    cairo_set_dash(cr, nullptr, 0, 0);
    // A flag at the foot, so that the marker is told from the play head.
    const double flag = 9 * scale;
    cairo_move_to(cr, x, wave.bottom() - flag * 1.6);
    cairo_line_to(cr, x + flag, wave.bottom() - flag * 1.1);
    cairo_line_to(cr, x, wave.bottom() - flag * 0.6);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void paintPlayHead(cairo_t* cr, const Rect& wave, const FaceState& state, double scale) {
    // At least 2 pixels wide, in whole pixels.
    const double width = std::max(2.0, std::round(2 * scale));
    const double x = std::round(waveformXOf(wave, state.positionFraction()) - width / 2);
    setColour(cr, palette::kPlayHead);
    // Clamped so that a play head at the very start or end stays fully inside the waveform.
    cairo_rectangle(cr, std::clamp(x, wave.x, wave.right() - width), wave.y, width, wave.height);
    cairo_fill(cr);
    const double head = 7 * scale;
    // The triangle's centre is kept a head's width from each side, so it is never cut by the clip.
    const double centre = std::clamp(x + width / 2, wave.x + head, wave.right() - head);
    cairo_move_to(cr, centre - head, wave.y);
    cairo_line_to(cr, centre + head, wave.y);
    cairo_line_to(cr, centre, wave.y + head);
    cairo_close_path(cr);
    cairo_fill(cr);
}

}  // namespace

void paintWaveform(cairo_t* cr, const FaceLayout& layout, const FaceState& state) {
    const Rect& wave = layout.waveform;
    const bool recording = state.statusKnown && state.status.recording;
    setColour(cr, recording ? palette::kRecordingPanel : palette::kPanel);
    cairo_rectangle(cr, wave.x, wave.y, wave.width, wave.height);
    cairo_fill(cr);

    // The clip is saved here and restored at the end, so nothing past the waveform's rectangle is
    // touched.
    cairo_save(cr);
    cairo_rectangle(cr, wave.x, wave.y, wave.width, wave.height);
    cairo_clip(cr);
    // One lane per channel, which readState keeps at 1 or 2; with no status known, a single lane.
    const int lanes = state.statusKnown ? state.status.channels : 1;
    const double laneHeight = wave.height / lanes;
    // Antialiasing is off while drawing bins, so the bars' edges stay crisp; it is restored for
    // the separators and the edge.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    for (int lane = 0; lane < lanes; ++lane) {
        paintLane(cr, {wave.x, wave.y + lane * laneHeight, wave.width, laneHeight},
                  state.overview[static_cast<size_t>(lane)]);
    }
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    for (int lane = 1; lane < lanes; ++lane) {
        setColour(cr, palette::kPanelEdge);
        cairo_rectangle(cr, wave.x, std::round(wave.y + lane * laneHeight), wave.width, 1);
        cairo_fill(cr);
    }
    // The edge, under the play head: red and thick while recording, so that nobody overdubs
    // unawares.
    const double edge = recording ? std::max(3.0, 4 * layout.scale) : 1.0;
    setColour(cr, recording ? palette::kRecording : palette::kPanelEdge);
    cairo_set_line_width(cr, edge);
    cairo_rectangle(cr, wave.x + edge / 2, wave.y + edge / 2, wave.width - edge,
                    wave.height - edge);
    cairo_stroke(cr);
    // Ticks, marker and play head need a known, non-empty loop; a known empty loop shows neither
    // these nor the unknown-state message.
    if (state.statusKnown && state.status.length > 0) {
        paintSecondTicks(cr, wave, state.status, layout.scale);
        paintMarker(cr, wave, state, layout.scale);
        paintPlayHead(cr, wave, state, layout.scale);
    } else if (!state.statusKnown) {
        textInBox(cr, "Loop state unknown", wave, 16 * layout.scale, Align::centre,
                  palette::kDimText);
    }
    cairo_restore(cr);
}

}  // namespace kestrune::lv2::ui
