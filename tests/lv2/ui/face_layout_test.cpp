/*
 * Tests the face geometry. layoutFace places buttons, slider rows and tracks, the waveform and the
 * status area for a window size. buttonAt and sliderAt map a point back to what lies under it.
 * sliderValueAt and sliderXOf convert between an x on a track and a value in [0, 1]. Two helpers
 * judge rectangles: inside requires a rectangle to lie in the window with a positive size, and
 * overlap requires two rectangles to share area.
 */
#include "lv2/ui/face_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrune::lv2::ui {
namespace {

// Edges may touch the window border, so right() equal to width still counts as inside; a zero
// width or height fails.
bool inside(const Rect& rect, double width, double height) {
    return rect.x >= 0 && rect.y >= 0 && rect.right() <= width && rect.bottom() <= height &&
           rect.width > 0 && rect.height > 0;
}

bool overlap(const Rect& a, const Rect& b) {
    // The comparisons are strict, so rectangles that only share an edge do not overlap. For
    // example, a at x 0 with width 10 and b at x 10: b.x < a.right() is 10 < 10, which is false.
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

// Every control of the face, each a place of its own.
std::vector<Rect> controlsOf(const FaceLayout& layout) {
    // Slider tracks are not in this list, so they are never tested against the other controls.
    std::vector<Rect> controls(layout.buttons.begin(), layout.buttons.end());
    controls.insert(controls.end(), layout.sliderRows.begin(), layout.sliderRows.end());
    controls.push_back(layout.waveform);
    controls.push_back(layout.status);
    return controls;
}

TEST(FaceLayout, EveryControlInsideTheWindowAndApartAtAnySize) {
    // The sizes include tall, very wide and a tiny 60 by 40 window, so the layout must shrink
    // without spilling out of the window or overlapping.
    for (const auto& [width, height] : {std::pair{800.0, 300.0},
                                        {400.0, 180.0},
                                        {1920.0, 1080.0},
                                        {200.0, 600.0},
                                        {3000.0, 150.0},
                                        {60.0, 40.0}}) {
        const FaceLayout layout = layoutFace(width, height);
        const std::vector<Rect> controls = controlsOf(layout);
        for (size_t i = 0; i < controls.size(); ++i) {
            EXPECT_TRUE(inside(controls[i], width, height)) << width << "x" << height << " #" << i;
            // j starts after i, so each pair is compared once.
            for (size_t j = i + 1; j < controls.size(); ++j) {
                EXPECT_FALSE(overlap(controls[i], controls[j]))
                    << width << "x" << height << " #" << i << " and #" << j;
            }
        }
        // Tracks are checked only for lying in the window, since controlsOf leaves them out.
        for (int i = 0; i < kControls; ++i) {
            EXPECT_TRUE(inside(layout.sliderTracks[i], width, height));
        }
    }
}

TEST(FaceLayout, APointFindsTheButtonOrSliderUnderIt) {
    const FaceLayout layout = layoutFace(800, 300);
    for (int i = 0; i < kButtons; ++i) {
        EXPECT_EQ(buttonAt(layout, layout.buttons[i].centreX(), layout.buttons[i].centreY()), i);
    }
    for (int i = 0; i < kControls; ++i) {
        const Rect& row = layout.sliderRows[i];
        // A point one unit inside a row's left edge finds that row's slider, whose index matches
        // the Control enum.
        EXPECT_EQ(sliderAt(layout, row.x + 1, row.centreY()), static_cast<Control>(i));
    }
    // The waveform centre holds neither a button nor a slider.
    EXPECT_EQ(buttonAt(layout, layout.waveform.centreX(), layout.waveform.centreY()), std::nullopt);
    EXPECT_EQ(sliderAt(layout, layout.waveform.centreX(), layout.waveform.centreY()), std::nullopt);
}

TEST(FaceLayout, SliderValuesSpanTheTrackAndStopAtItsEnds) {
    // The track starts at x 100 and is 200 wide, so it ends at x 300.
    const Rect track{100, 10, 200, 20};
    EXPECT_FLOAT_EQ(sliderValueAt(track, 100), 0);
    // x 150 is 50 of 200 along the track, giving 0.25.
    EXPECT_FLOAT_EQ(sliderValueAt(track, 150), 0.25f);
    EXPECT_FLOAT_EQ(sliderValueAt(track, 300), 1);
    // Points before or past the track clamp to 0 and 1.
    EXPECT_FLOAT_EQ(sliderValueAt(track, -40), 0);
    EXPECT_FLOAT_EQ(sliderValueAt(track, 900), 1);
    // Turning an x into a value and back returns the same x, within 0.001.
    EXPECT_NEAR(sliderXOf(track, sliderValueAt(track, 230)), 230, 1e-3);
    EXPECT_DOUBLE_EQ(waveformXOf(track, 2.0), 300);
}

}  // namespace
}  // namespace kestrune::lv2::ui
