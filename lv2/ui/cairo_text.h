// Text in the face: one typeface, sized to fit its box.
#pragma once

#include <cairo.h>

#include <string_view>

#include "lv2/ui/face_layout.h"
#include "lv2/ui/palette.h"

namespace kestrune::lv2::ui {

enum class Align { left, centre, right };

void setColour(cairo_t* cr, const Colour& colour, double alpha = 1);
// Sets the font at size, or smaller so that text fits maxWidth; returns the text's width.
double fitFont(cairo_t* cr, std::string_view text, double size, double maxWidth, bool bold = false);
// Draws text with the current font, its middle at centreY, aligned to x.
void showText(cairo_t* cr, std::string_view text, double x, double centreY, Align align);
// Fits and draws text inside box, vertically centred.
void textInBox(cairo_t* cr, std::string_view text, const Rect& box, double size, Align align,
               const Colour& colour, bool bold = false);
void roundedRect(cairo_t* cr, const Rect& rect, double radius);

}  // namespace kestrune::lv2::ui
