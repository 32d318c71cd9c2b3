// The painter on an image surface, without a display: what the window test does not look at.
#include "lv2/ui/face_painter.h"

#include <gtest/gtest.h>

#include "lv2/ui/palette.h"

namespace kestrune::lv2::ui {
namespace {

class Painting : public ::testing::Test {
protected:
    // paint replaces any earlier surface, so one test can paint several sizes. The face is laid
    // out at the surface's size and painted from state as it stands, so set state first.
    void paint(int width, int height) {
        if (surface) {
            cairo_surface_destroy(surface);
        }
        // RGB24 keeps each pixel in a 32-bit word with red in bits 16 to 23, green in 8 to 15 and
        // blue in 0 to 7, which is the layout is() reads.
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_t* cr = cairo_create(surface);
        layout = layoutFace(width, height);
        paintFace(cr, layout, state);
        cairo_destroy(cr);
        // Flushing completes the drawing in memory before the pixels are read through get_data.
        cairo_surface_flush(surface);
    }
    // There is no bounds check, so x and y must lie on the surface. Each channel may differ from
    // the wanted colour by up to 10.
    bool is(int x, int y, const Colour& colour) const {
        const auto* row =
            cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        const uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[x];
        const auto near = [](uint32_t channel, uint8_t wanted) {
            return std::abs(static_cast<int>(channel & 0xFF) - wanted) <= 10;
        };
        return near(pixel >> 16, colour.red8()) && near(pixel >> 8, colour.green8()) &&
               near(pixel, colour.blue8());
    }
    int count(const Rect& rect, const Colour& colour) const {
        int found = 0;
        // Rectangle edges are truncated to whole pixels, and the far edges are exclusive.
        for (int y = static_cast<int>(rect.y); y < static_cast<int>(rect.bottom()); ++y) {
            for (int x = static_cast<int>(rect.x); x < static_cast<int>(rect.right()); ++x) {
                found += is(x, y, colour) ? 1 : 0;
            }
        }
        return found;
    }
    void TearDown() override {
        if (surface) {
            cairo_surface_destroy(surface);
        }
    }

    FaceState state;
    FaceLayout layout;
    cairo_surface_t* surface = nullptr;
};

TEST_F(Painting, ClippedBinsStandOutFromTheRest) {
    state.statusKnown = true;
    state.status.length = 44100;
    state.status.marker = 44100;
    // Of the 256 bins filled, the first 128 peak at ±0.5 and the rest at ±1.0, the full-scale
    // level the painter draws as clipped.
    for (uint32_t bin = 0; bin < 256; ++bin) {
        state.overview[0].highs[bin] = bin < 128 ? 0.5f : 1.0f;
        state.overview[0].lows[bin] = bin < 128 ? -0.5f : -1.0f;
    }
    paint(800, 300);
    const Rect& wave = layout.waveform;
    // The quiet box covers the waveform's first quarter and the loud box its second, each 20
    // pixels in from its sides and 2 from top and bottom, so neither box straddles the point where
    // the bins change.
    const Rect quiet{wave.x + 20, wave.y + 2, wave.width / 4 - 40, wave.height - 4};
    const Rect loud{wave.x + wave.width / 4 + 20, wave.y + 2, wave.width / 4 - 40, wave.height - 4};
    // More than 1000 matching pixels shows the wave really drew, not a few stray edge pixels.
    EXPECT_GT(count(quiet, palette::kWave), 1000);
    EXPECT_EQ(count(quiet, palette::kClippedWave), 0);
    EXPECT_GT(count(loud, palette::kClippedWave), 1000);
    EXPECT_EQ(count(loud, palette::kWave), 0);
}

TEST_F(Painting, TheButtonsOfSwitchedStatesLightUp) {
    state.statusKnown = true;
    state.status.length = 44100;
    state.status.reverse = true;
    paint(800, 300);
    // These asserts pin the button indices that the next checks rely on to the commands they name.
    ASSERT_EQ(kLoopCommands[1].name, "reverse");
    ASSERT_EQ(kLoopCommands[2].name, "half-speed");
    EXPECT_GT(count(layout.buttons[1], palette::kButtonLit), 1000);
    EXPECT_EQ(count(layout.buttons[2], palette::kButtonLit), 0);
    // Unknown state lights nothing, whatever the last report said.
    state.statusKnown = false;
    paint(800, 300);
    EXPECT_EQ(count(layout.buttons[1], palette::kButtonLit), 0);
}

TEST_F(Painting, AnySizeDrawsWithoutFault) {
    state.statusKnown = true;
    state.status.length = 10;
    state.status.position = 9;
    state.status.channels = 2;
    // The sizes go down to 1 by 1; only cairo's status is checked, not the picture.
    for (const auto& [width, height] : {std::pair{1, 1}, {30, 10}, {400, 180}, {2500, 900}}) {
        paint(width, height);
        EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS) << width << "x" << height;
    }
}

}  // namespace
}  // namespace kestrune::lv2::ui
