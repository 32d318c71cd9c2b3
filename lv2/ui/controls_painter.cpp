// The three sliders and the command buttons, each button with its title and its key.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <numbers>
#include <string>

#include "lv2/ui/cairo_text.h"
#include "lv2/ui/face_painter.h"

namespace kestrune::lv2::ui {

namespace {

// One title per control in Control order, the order of layout.sliderRows and state.controls.
constexpr std::array<const char*, kControls> kControlTitles{"Feedback", "Loop Mix", "Dry Mix"};

void paintSlider(cairo_t* cr, const Rect& row, const Rect& track, const char* title, float value,
                 double scale) {
    // The title fills the row up to 12 px (at scale 1) short of the track.
    const Rect label{row.x, row.y, track.x - row.x - 12 * scale, row.height};
    textInBox(cr, title, label, 13 * scale, Align::left, palette::kText);

    // The bar is 28 % of the track's height, at least 3; the accent part ends at the knob, so 0
    // leaves it empty.
    const double barHeight = std::max(3.0, track.height * 0.28);
    const Rect bar{track.x, track.centreY() - barHeight / 2, track.width, barHeight};
    setColour(cr, palette::kTrack);
    roundedRect(cr, bar, barHeight / 2);
    cairo_fill(cr);
    const double knobX = sliderXOf(track, value);
    setColour(cr, palette::kAccent);
    roundedRect(cr, {bar.x, bar.y, knobX - bar.x, bar.height}, barHeight / 2);
    cairo_fill(cr);
    // At most 42 % of the track's height and 9 px at scale 1.
    const double knobRadius = std::min(track.height * 0.42, 9 * scale);
    cairo_arc(cr, knobX, track.centreY(), knobRadius, 0, 2 * std::numbers::pi);
    setColour(cr, palette::kText);
    cairo_fill(cr);

    std::array<char, 16> percent{};
    // Rounds to the nearest percent: 0.426 gives 42.6 + 0.5, shown as 43 %.
    std::snprintf(percent.data(), percent.size(), "%d %%", static_cast<int>(value * 100 + 0.5f));
    // The value box starts a knob radius and 4 px past the track's end, so a knob at 100 % never
    // covers the number.
    const double clear = knobRadius + 4 * scale;
    const Rect valueBox{track.right() + clear, row.y, row.right() - track.right() - clear,
                        row.height};
    textInBox(cr, percent.data(), valueBox, 12 * scale, Align::right, palette::kDimText);
}

// Whether a button's command has switched on the state it toggles.
bool lit(const LoopCommand& command, const FaceState& state) {
    // Unlit until a state report has come; the three toggled states are matched by command name.
    if (!state.statusKnown || !command.togglesState) {
        return false;
    }
    if (command.name == "record") {
        return state.status.recording;
    }
    if (command.name == "reverse") {
        return state.status.reverse;
    }
    if (command.name == "half-speed") {
        return state.status.halfSpeed;
    }
    return false;
}

void paintButton(cairo_t* cr, const Rect& rect, const LoopCommand& command, bool on, bool pressed,
                 double scale) {
    const bool isRecord = command.name == "record";
    // Pressed overrides everything; a lit record button takes the recording colour, other lit
    // buttons the lit one.
    const Colour fill = pressed ? palette::kButtonPressed
                        : on    ? (isRecord ? palette::kRecording : palette::kButtonLit)
                                : palette::kButton;
    roundedRect(cr, rect, 6 * scale);
    setColour(cr, fill);
    // The path is kept for the border: recording-coloured on an unlit record button, and twice as
    // thick on record.
    cairo_fill_preserve(cr);
    setColour(cr, isRecord && !on ? palette::kRecording : palette::kPanelEdge);
    cairo_set_line_width(cr, std::max(1.0, scale * (isRecord ? 2.0 : 1.0)));
    cairo_stroke(cr);

    // The key in a small cap in the corner, the title below the middle.
    const double cap = std::min(rect.height * 0.36, 20 * scale);
    const Rect keyCap{rect.right() - cap - 5 * scale, rect.y + 5 * scale, cap, cap};
    roundedRect(cr, keyCap, 3 * scale);
    setColour(cr, palette::kBackground, 0.7);
    cairo_fill(cr);
    const char key[] = {static_cast<char>(std::toupper(static_cast<unsigned char>(command.key))),
                        '\0'};
    textInBox(cr, key, keyCap, 12 * scale, Align::centre, palette::kDimText, true);

    // The title takes the band from 42 % to 86 % of the height, inset 5 px on each side.
    const Rect title{rect.x + 5 * scale, rect.y + rect.height * 0.42, rect.width - 10 * scale,
                     rect.height * 0.44};
    const std::string text(command.title);
    textInBox(cr, text, title, 14 * scale, Align::centre, palette::kText, true);
}

}  // namespace

void paintSliders(cairo_t* cr, const FaceLayout& layout, const FaceState& state) {
    for (int i = 0; i < kControls; ++i) {
        paintSlider(cr, layout.sliderRows[i], layout.sliderTracks[i], kControlTitles[i],
                    state.controls[static_cast<size_t>(i)], layout.scale);
    }
}

void paintButtons(cairo_t* cr, const FaceLayout& layout, const FaceState& state,
                  std::optional<int> pressedButton) {
    for (int i = 0; i < kButtons; ++i) {
        const LoopCommand& command = kLoopCommands[static_cast<size_t>(i)];
        // Comparing an empty pressedButton with i is false, so no button shows pressed when none
        // is held.
        paintButton(cr, layout.buttons[i], command, lit(command, state), pressedButton == i,
                    layout.scale);
    }
}

}  // namespace kestrune::lv2::ui
