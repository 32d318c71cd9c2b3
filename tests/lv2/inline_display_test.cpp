// The mixer-strip picture through the inline-display extension, as Ardour calls it: render() at
// two sizes gives a surface as wide as asked and no taller than allowed, with the play head's
// column where the loop plays, the waveform where the loop has sound and none where it is silent,
// and red while recording; run() asks for a redraw at most once every thirtieth of a second.
#include <gtest/gtest.h>

#include <lv2/midi/midi.h>

#include <cmath>
#include <cstring>

#include "lv2/host_extensions.h"
#include "lv2/inline_display.h"
#include "lv2/ports.h"
#include "tests/lv2/plugin_instance.h"

namespace kestrune::lv2_test {
namespace {

using lv2::InlineDisplay;

// 44100 / 30 = 1470 frames, a thirtieth of a second at 44100 frames per second. So each block is
// one redraw interval.
constexpr uint32_t kBlock = 44100 / 30;  // each block one tick of the picture

struct Picture {
    const lv2::InlineDisplaySurface& surface;
    // Rows lie `stride` bytes apart and pixels 4 bytes apart. Each pixel is read whole, to compare
    // with the colour constants.
    uint32_t at(int x, int y) const {
        uint32_t pixel;
        std::memcpy(&pixel, surface.data + y * surface.stride + x * 4, 4);
        return pixel;
    }
    // True if any pixel in column x has the colour.
    bool columnHas(int x, uint32_t colour) const {
        for (int y = 0; y < surface.height; ++y) {
            if (at(x, y) == colour) {
                return true;
            }
        }
        return false;
    }
    // True only if every pixel in column x has the colour.
    bool columnIs(int x, uint32_t colour) const {
        for (int y = 0; y < surface.height; ++y) {
            if (at(x, y) != colour) {
                return false;
            }
        }
        return true;
    }
};

class InlineDisplayTest : public ::testing::TestWithParam<const char*> {
protected:
    // Relies on declaration order. urids, draws and the queue-draw feature exist before `plugin`
    // receives them, and `display` is bound after `plugin`.
    InlineDisplayTest()
        : plugin(GetParam(), {urids.mapFeatureEntry(), &queueDrawEntry}),
          midi(urids.map(LV2_ATOM__Sequence), urids.map(LV2_MIDI__MidiEvent)),
          display(*static_cast<const lv2::InlineDisplayInterface*>(
              plugin.extensionData(lv2::kInlineDisplayInterface))) {
        plugin.connectMidi(&midi);
        plugin.connect(lv2::ports::stateOutput(static_cast<uint32_t>(plugin.channelCount()),
                                               lv2::ports::StateOutput::position),
                       &position);
    }
    void play(int blocks, bool sound) {
        for (int n = 0; n < blocks; ++n) {
            plugin.run(kBlock, [&](int, uint32_t i) {
                return sound ? 0.7f * std::sin(0.05f * static_cast<float>(i)) : 0.0f;
            });
            // Messages added before a play call go with its first block only.
            midi.clear();
        }
    }
    Picture render(uint32_t width, uint32_t maxHeight) {
        const lv2::InlineDisplaySurface* const surface =
            display.render(plugin.instance(), width, maxHeight);
        if (surface == nullptr) {
            throw std::runtime_error("no picture");
        }
        return {*surface};
    }
    // Scales the loop position in 0..1 to a column. At 0.75 and width 256 that is column 192; the
    // clamp keeps a position of 1.0 inside the picture.
    int headColumn(int width) const {
        return std::min(static_cast<int>(position * static_cast<float>(width)), width - 1);
    }

    // The feature's handle is &draws, so each redraw request counts one.
    static void queueDraw(void* handle) { ++*static_cast<int*>(handle); }

    UridMap urids;
    int draws = 0;
    lv2::InlineDisplayQueueDraw queueDrawData{&draws, queueDraw};
    LV2_Feature queueDrawEntry{lv2::kInlineDisplayQueueDraw, &queueDrawData};
    PluginInstance plugin;
    MidiSequence midi;
    const lv2::InlineDisplayInterface& display;
    float position = -1.0f;
};

TEST_P(InlineDisplayTest, ShowsThePlayHeadTheWaveformWhereTheLoopSoundsAndRedWhileRecording) {
    // A loop of two seconds of frames whose first half is recorded.
    midi.add(0, {0xB0, 127, 2});
    midi.add(0, {0x90, 67, 100});
    play(30, true);
    // A second record note stops recording after 30 blocks, one second of the two.
    midi.add(0, {0x90, 67, 100});
    play(15, false);  // three quarters of the loop
    // Forty-five blocks ran, at most one redraw each.
    EXPECT_LE(draws, 45);
    EXPECT_GE(draws, 40);

    // Each size must give the same picture scaled: play head, waveform in the first half,
    // background elsewhere.
    for (const auto& [width, maxHeight] : {std::pair{256u, 100u}, std::pair{64u, 10u}}) {
        const Picture picture = render(width, maxHeight);
        const auto w = static_cast<int>(width);
        EXPECT_EQ(picture.surface.width, w);
        EXPECT_LE(picture.surface.height, static_cast<int>(maxHeight));
        EXPECT_GE(picture.surface.height, 8);
        EXPECT_GE(picture.surface.stride, 4 * w);
        const int head = headColumn(w);
        EXPECT_TRUE(picture.columnIs(head, InlineDisplay::kPlayHead)) << "column " << head;
        // Two columns are spared at each edge of the recorded half, where columns may straddle
        // sound and silence.
        for (int x = 2; x < w / 2 - 2; ++x) {
            EXPECT_TRUE(picture.columnHas(x, InlineDisplay::kWaveform)) << "column " << x;
        }
        for (int x = w / 2 + 2; x < w; ++x) {
            // The play head and its neighbours are spared.
            if (std::abs(x - head) > 1) {
                EXPECT_TRUE(picture.columnIs(x, InlineDisplay::kBackground)) << "column " << x;
            }
        }
    }

    // Another record note starts recording again.
    midi.add(0, {0x90, 67, 100});
    play(1, true);
    const Picture recording = render(128, 64);
    EXPECT_TRUE(recording.columnHas(10, InlineDisplay::kRecordingWaveform));
    EXPECT_TRUE(recording.columnIs(100, InlineDisplay::kRecordingBackground));
    // While recording, the plain waveform colour appears nowhere.
    for (int x = 0; x < 128; ++x) {
        EXPECT_FALSE(recording.columnHas(x, InlineDisplay::kWaveform));
    }
}

// No surface for zero width or height, or a width beyond kMaxWidth.
TEST_P(InlineDisplayTest, NoPictureWhereNoneFits) {
    EXPECT_EQ(display.render(plugin.instance(), 0, 100), nullptr);
    EXPECT_EQ(display.render(plugin.instance(), 100, 0), nullptr);
    EXPECT_EQ(display.render(plugin.instance(), InlineDisplay::kMaxWidth + 1, 100), nullptr);
}

// Without the queue-draw feature the interface is still offered, yet render gives nothing.
TEST(InlineDisplay, AHostWithoutQueueDrawGetsNoPicture) {
    UridMap urids;
    PluginInstance plugin(kMonoUri, {urids.mapFeatureEntry()});
    const auto* const display = static_cast<const lv2::InlineDisplayInterface*>(
        plugin.extensionData(lv2::kInlineDisplayInterface));
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->render(plugin.instance(), 100, 100), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Editions, InlineDisplayTest, ::testing::Values(kMonoUri, kStereoUri));

}  // namespace
}  // namespace kestrune::lv2_test
