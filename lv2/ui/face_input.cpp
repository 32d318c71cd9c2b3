/*
 * Turns events into actions against the layout's buttons and sliders, and remembers between press
 * and release which button is held and which slider is dragged. motion() reads only the dragged
 * slider, so a drag keeps tracking x even outside its row; release() clears both.
 */
#include "lv2/ui/face_input.h"

#include <algorithm>
#include <cctype>

namespace kestrune::lv2::ui {

FaceAction FaceInput::press(const FaceLayout& layout, double x, double y) {
    FaceAction action;
    // Buttons are tried first, so a point inside both counts as a button.
    if (const std::optional<int> button = buttonAt(layout, x, y)) {
        pressedButton_ = button;
        action.command = button;
    } else if (const std::optional<Control> slider = sliderAt(layout, x, y)) {
        dragged_ = slider;
        action.control = slider;
        action.value = sliderValueAt(layout.sliderTracks[static_cast<size_t>(*slider)], x);
    }
    return action;
}

FaceAction FaceInput::motion(const FaceLayout& layout, double x) {
    FaceAction action;
    if (dragged_) {
        action.control = dragged_;
        action.value = sliderValueAt(layout.sliderTracks[static_cast<size_t>(*dragged_)], x);
    }
    return action;
}

void FaceInput::release() {
    pressedButton_.reset();
    dragged_.reset();
}

FaceAction FaceInput::scroll(const FaceLayout& layout, const FaceState& state, double x, double y,
                             int steps) const {
    FaceAction action;
    if (const std::optional<Control> slider = sliderAt(layout, x, y)) {
        action.control = slider;
        action.value =
            std::clamp(state.control(*slider) + 0.01f * static_cast<float>(steps), 0.0f, 1.0f);
    }
    return action;
}

FaceAction FaceInput::key(char typed) {
    FaceAction action;
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(typed)));
    // The loop keeps the last match, so the later of two commands sharing a key wins.
    for (size_t i = 0; i < kLoopCommands.size(); ++i) {
        if (kLoopCommands[i].key == lower) {
            action.command = static_cast<int>(i);
        }
    }
    return action;
}

}  // namespace kestrune::lv2::ui
