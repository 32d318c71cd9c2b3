#include "host/render/plot.h"

#include <cairo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "tests/host/support/host_test_support.h"

namespace kestrune {

namespace {

// An envelope of `seconds` of a full-scale square wave, without holding its samples.
WaveformEnvelope loudEnvelope(double seconds) {
    WaveformEnvelope envelope(1000);
    const std::vector<float> block{1.0f, -1.0f, 1.0f, -1.0f};
    const float* pointers[] = {block.data()};
    for (int64_t frame = 0; frame < static_cast<int64_t>(seconds * 1000); frame += 4) {
        envelope.add(pointers, 1, 4);
    }
    return envelope;
}

// Whether a pixel column (or row) of the picture holds anything but the white background.
bool touched(cairo_surface_t* picture, int x0, int y0, int x1, int y1) {
    const unsigned char* data = cairo_image_surface_get_data(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            uint32_t pixel = 0;
            std::memcpy(&pixel, data + y * stride + x * 4, sizeof pixel);
            if ((pixel & 0xFFFFFF) != 0xFFFFFF) {
                return true;
            }
        }
    }
    return false;
}

// Axis labels and command names near the end (600 s, a cue in the last second) are moved in:
// nothing is drawn on the picture's outermost pixels.
TEST(Plot, KeepsEveryLabelInsideThePicture) {
    host_test::TempFolder folder;
    const auto path = folder / "plot.png";
    for (const double seconds : {18.0, 600.0, 3599.5}) {
        const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        plotWaveforms(
            descriptor, path, loudEnvelope(seconds), loudEnvelope(seconds),
            {{0.0, "loop-length 2"}, {seconds - 0.5, "add-reverse"}, {seconds, "record"}});
        close(descriptor);
        cairo_surface_t* picture = cairo_image_surface_create_from_png(path.c_str());
        ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
        const int width = cairo_image_surface_get_width(picture);
        const int height = cairo_image_surface_get_height(picture);
        EXPECT_FALSE(touched(picture, width - 2, 0, width, height)) << seconds << " s, right edge";
        EXPECT_FALSE(touched(picture, 0, 0, 2, height)) << seconds << " s, left edge";
        EXPECT_FALSE(touched(picture, 0, height - 2, width, height)) << seconds << " s, bottom";
        EXPECT_TRUE(touched(picture, width - 60, height - 40, width - 2, height - 2))
            << "no last label";
        cairo_surface_destroy(picture);
    }
}

// A disk that fills up while the picture is written: the message gives the system's reason, as
// the audio output's does, not only that a write failed.
TEST(Plot, AFullDiskIsToldWithTheSystemsReason) {
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    try {
        plotWaveforms(full, "plot.png", loudEnvelope(1.0), loudEnvelope(1.0), {});
        ADD_FAILURE() << "no error";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "plot.png: cannot write the plot: No space left on device");
    }
    close(full);
}

}  // namespace

}  // namespace kestrune
