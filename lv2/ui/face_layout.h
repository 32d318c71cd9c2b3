// Where everything sits in a window of a given size: the status line, the waveform, the three
// sliders and the command buttons. Every rectangle lies inside the window at any size, so that a
// host's resize never pushes a control off screen.
#pragma once

#include <array>
#include <optional>

#include "loop/command_table.h"
#include "lv2/ui/face_state.h"

namespace kestrune::lv2::ui {

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double right() const { return x + width; }
    double bottom() const { return y + height; }
    double centreX() const { return x + width / 2; }
    double centreY() const { return y + height / 2; }
    bool contains(double px, double py) const {
        return px >= x && px < right() && py >= y && py < bottom();
    }
};

inline constexpr int kButtons = static_cast<int>(kLoopCommands.size());
inline constexpr int kButtonColumns = 5;

// The size the face asks for, and the smallest that keeps its texts legible.
inline constexpr int kPreferredWidth = 800;
inline constexpr int kPreferredHeight = 300;
inline constexpr int kMinimumWidth = 400;
inline constexpr int kMinimumHeight = 180;

struct FaceLayout {
    double width = 0;
    double height = 0;
    double scale = 1;  // 1 at the preferred size: line widths and type sizes follow it
    Rect status;       // the line with the recording state, length, direction and speed
    Rect waveform;
    std::array<Rect, kControls> sliderRows{};    // label, track and value of each control
    std::array<Rect, kControls> sliderTracks{};  // the part of a row that maps to 0..1
    std::array<Rect, kButtons> buttons{};        // in kLoopCommands order
};

FaceLayout layoutFace(double width, double height);

std::optional<int> buttonAt(const FaceLayout& layout, double x, double y);
std::optional<Control> sliderAt(const FaceLayout& layout, double x, double y);
// The value (0..1) a pointer at x sets on a slider's track.
float sliderValueAt(const Rect& track, double x);
// The x of a value on a slider's track.
double sliderXOf(const Rect& track, float value);
// The x of a fraction of the loop (0..1) across the waveform.
double waveformXOf(const Rect& waveform, double fraction);

}  // namespace kestrune::lv2::ui
