// Draws the whole face from its state into a cairo context, scaled to the layout: pure (state in,
// picture out), so that it is tested and measured on an image surface without a display.
#pragma once

#include <cairo.h>

#include <optional>

#include "lv2/ui/face_layout.h"
#include "lv2/ui/face_state.h"

namespace kestrune::lv2::ui {

void paintFace(cairo_t* cr, const FaceLayout& layout, const FaceState& state,
               std::optional<int> pressedButton = std::nullopt);

// The parts, each in a file of its own.
void paintStatusLine(cairo_t* cr, const FaceLayout& layout, const FaceState& state);
void paintWaveform(cairo_t* cr, const FaceLayout& layout, const FaceState& state);
void paintSliders(cairo_t* cr, const FaceLayout& layout, const FaceState& state);
void paintButtons(cairo_t* cr, const FaceLayout& layout, const FaceState& state,
                  std::optional<int> pressedButton);

}  // namespace kestrune::lv2::ui
