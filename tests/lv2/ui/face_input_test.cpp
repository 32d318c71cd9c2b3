/*
 * Tests FaceInput, which turns keys, button presses, pointer motion and scrolling into FaceAction
 * values that carry either a command index or a control with a value. The key tests call the
 * static FaceInput::key for every entry of kLoopCommands. The pointer tests lay out an 800 by 300
 * face with layoutFace and drive one FaceInput instance through press, motion and release. That
 * instance keeps what a press took hold of until release.
 */
#include "lv2/ui/face_input.h"

#include <gtest/gtest.h>

namespace kestrune::lv2::ui {
namespace {

TEST(FaceInput, EachKeyInEitherCaseRunsItsCommandAndOtherKeysNothing) {
    for (size_t i = 0; i < kLoopCommands.size(); ++i) {
        const char key = kLoopCommands[i].key;
        EXPECT_EQ(FaceInput::key(key).command, static_cast<int>(i)) << key;
        // The key moves from lower to upper case by its ASCII offset, so this holds only for
        // command keys that are lowercase letters.
        EXPECT_EQ(FaceInput::key(static_cast<char>(key - 'a' + 'A')).command, static_cast<int>(i))
            << key;
    }
    for (char other : {'z', ' ', '1', '\n'}) {
        const FaceAction action = FaceInput::key(other);
        // A key with no command gives an action whose command and control are both empty.
        EXPECT_FALSE(action.command || action.control) << other;
    }
}

TEST(FaceInput, AButtonRunsAsItGoesDownAndShowsPressedUntilReleased) {
    const FaceLayout layout = layoutFace(800, 300);
    FaceInput input;
    const Rect& fold = layout.buttons[6];
    // Button 6 of the layout runs command 6, so buttons and commands share one numbering.
    EXPECT_EQ(input.press(layout, fold.centreX(), fold.centreY()).command, 6);
    EXPECT_EQ(input.pressedButton(), 6);
    // Moving with the button down does not run it again, nor move a slider.
    const FaceAction moved = input.motion(layout, fold.x);
    EXPECT_FALSE(moved.command || moved.control);
    input.release();
    EXPECT_EQ(input.pressedButton(), std::nullopt);
}

TEST(FaceInput, ASliderFollowsThePointerFromPressToRelease) {
    const FaceLayout layout = layoutFace(800, 300);
    const Rect& track = layout.sliderTracks[2];
    FaceInput input;
    const FaceAction pressed = input.press(layout, track.x + track.width / 4, track.centreY());
    EXPECT_EQ(pressed.control, Control::dryMix);
    // A press a quarter of the way along the track gives 0.25, from the pointer's x over the track
    // width.
    EXPECT_NEAR(pressed.value, 0.25, 1e-6);
    // Off the row and past the track's end: still this slider, at its maximum.
    const FaceAction dragged = input.motion(layout, track.right() + 300);
    EXPECT_EQ(dragged.control, Control::dryMix);
    EXPECT_FLOAT_EQ(dragged.value, 1);
    input.release();
    // After release, motion belongs to no slider, even on the track itself.
    EXPECT_FALSE(input.motion(layout, track.x).control);
}

TEST(FaceInput, ScrollingOverASliderStepsItsValueWithinRange) {
    const FaceLayout layout = layoutFace(800, 300);
    const Rect& row = layout.sliderRows[0];
    FaceState state;
    // The first slider starts at 0.995, so one step up reaches the top of the range.
    state.controls = {0.995f, 0.5f, 0.5f};
    const FaceInput input;
    EXPECT_FLOAT_EQ(input.scroll(layout, state, row.x + 1, row.centreY(), 1).value, 1.0f);
    // Two steps down from 0.995 give 0.975, so each step is 0.01.
    EXPECT_FLOAT_EQ(input.scroll(layout, state, row.x + 1, row.centreY(), -2).value, 0.975f);
    // Scrolling over the waveform names no control.
    EXPECT_FALSE(
        input.scroll(layout, state, layout.waveform.x + 1, layout.waveform.y + 1, 1).control);
}

}  // namespace
}  // namespace kestrune::lv2::ui
