/*
 * Paints background, status line, waveform, sliders and buttons in that order, each over the last,
 * between save and restore so the caller's cairo state is kept.
 */
#include "lv2/ui/face_painter.h"

#include "lv2/ui/cairo_text.h"

namespace kestrune::lv2::ui {

void paintFace(cairo_t* cr, const FaceLayout& layout, const FaceState& state,
               std::optional<int> pressedButton) {
    cairo_save(cr);
    setColour(cr, palette::kBackground);
    cairo_paint(cr);
    paintStatusLine(cr, layout, state);
    paintWaveform(cr, layout, state);
    paintSliders(cr, layout, state);
    paintButtons(cr, layout, state, pressedButton);
    cairo_restore(cr);
}

}  // namespace kestrune::lv2::ui
