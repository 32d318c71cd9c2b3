// Turns pointer and key events (in window coordinates) into what they mean for the loop: a
// command to send, or a control's new value. Knows no X11: the window glue feeds it.
#pragma once

#include <optional>

#include "lv2/ui/face_layout.h"
#include "lv2/ui/face_state.h"

namespace kestrune::lv2::ui {

struct FaceAction {
    std::optional<int> command;  // an index into kLoopCommands
    std::optional<Control> control;
    float value = 0;  // the control's new value
};

class FaceInput {
public:
    // A button runs its command as it goes down, as a pad would; a slider takes the value under
    // the pointer and follows it until the button comes up.
    FaceAction press(const FaceLayout& layout, double x, double y);
    FaceAction motion(const FaceLayout& layout, double x);
    void release();
    // A scroll over a slider moves it by steps of 1 %.
    FaceAction scroll(const FaceLayout& layout, const FaceState& state, double x, double y,
                      int steps) const;
    // A key (as typed, without Control or Alt) runs the command it stands for.
    static FaceAction key(char typed);

    std::optional<int> pressedButton() const { return pressedButton_; }

private:
    std::optional<int> pressedButton_;
    std::optional<Control> dragged_;
};

}  // namespace kestrune::lv2::ui
