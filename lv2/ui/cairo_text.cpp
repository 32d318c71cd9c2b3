/*
 * Sizes and places text and draws rounded boxes with cairo. fitFont sets the one typeface and
 * shrinks the size when the text is too wide; showText draws with whatever font is current, so a
 * caller fits first and shows second, as textInBox does.
 */
#include "lv2/ui/cairo_text.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace kestrune::lv2::ui {

namespace {

constexpr const char* kTypeface = "DejaVu Sans";

// Uses the advance, not the ink width, so spaces count and aligned texts line up by pen position.
double textWidth(cairo_t* cr, const std::string& text) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return extents.x_advance;
}

}  // namespace

void setColour(cairo_t* cr, const Colour& colour, double alpha) {
    cairo_set_source_rgba(cr, colour.red, colour.green, colour.blue, alpha);
}

double fitFont(cairo_t* cr, std::string_view text, double size, double maxWidth, bool bold) {
    cairo_select_font_face(cr, kTypeface, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    // cairo needs a null-terminated string, which a string_view does not promise.
    const std::string owned(text);
    double width = textWidth(cr, owned);
    // Shrinks by the overflow ratio, e.g. 20 pt text 200 wide in a 150 box becomes 15 pt; the
    // width is measured again at the new size, and with the floor of 1 it can still exceed
    // maxWidth.
    if (width > maxWidth && width > 0) {
        size = std::max(1.0, size * maxWidth / width);
        cairo_set_font_size(cr, size);
        width = textWidth(cr, owned);
    }
    return width;
}

void showText(cairo_t* cr, std::string_view text, double x, double centreY, Align align) {
    const std::string owned(text);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, owned.c_str(), &extents);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    double left = x;
    if (align == Align::centre) {
        left = x - extents.x_advance / 2;
    } else if (align == Align::right) {
        left = x - extents.x_advance;
    }
    // Centred on the font's ascent and descent, so that a row of texts shares one baseline.
    const double baseline = centreY + (font.ascent - font.descent) / 2;
    cairo_move_to(cr, std::round(left), std::round(baseline));
    cairo_show_text(cr, owned.c_str());
}

void textInBox(cairo_t* cr, std::string_view text, const Rect& box, double size, Align align,
               const Colour& colour, bool bold) {
    // Never smaller than kSmallestType unless the box itself is smaller.
    constexpr double kSmallestType = 8;
    // The size lies between 8 and 80 % of the box height: in a box 20 high, 14 stays 14 and 24
    // becomes 16.
    fitFont(cr, text, std::min(std::max(size, kSmallestType), box.height * 0.8), box.width, bold);
    setColour(cr, colour);
    const double x = align == Align::left    ? box.x
                     : align == Align::right ? box.right()
                                             : box.centreX();
    showText(cr, text, x, box.centreY(), align);
}

void roundedRect(cairo_t* cr, const Rect& rect, double radius) {
    // Capping at half the shorter side turns a thin bar into a pill and keeps the arcs from
    // overlapping.
    radius = std::min({radius, rect.width / 2, rect.height / 2});
    const double degrees = std::numbers::pi / 180;
    cairo_new_sub_path(cr);
    cairo_arc(cr, rect.right() - radius, rect.y + radius, radius, -90 * degrees, 0);
    cairo_arc(cr, rect.right() - radius, rect.bottom() - radius, radius, 0, 90 * degrees);
    cairo_arc(cr, rect.x + radius, rect.bottom() - radius, radius, 90 * degrees, 180 * degrees);
    cairo_arc(cr, rect.x + radius, rect.y + radius, radius, 180 * degrees, 270 * degrees);
    cairo_close_path(cr);
}

}  // namespace kestrune::lv2::ui
