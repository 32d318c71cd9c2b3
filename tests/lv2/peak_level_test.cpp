// The input's peak level against the plain definition: the largest magnitude among the finite
// samples, whatever the block's length (the vector loops and the samples left over) and wherever
// a NaN or an infinity sits, with eight samples a vector (where the processor has AVX2) and four.
// The same for the peak magnitude under it (which the live host's meters use): there an infinity
// is the peak.
#include "lv2/peak_level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "loop/vector_width.h"

namespace kestrune::lv2 {

namespace {

float plainPeak(const std::vector<float>& samples, bool finiteOnly) {
    float peak = 0.0f;
    for (const float x : samples) {
        if (std::isfinite(x) || (!finiteOnly && std::isinf(x))) {
            peak = std::max(peak, std::fabs(x));
        }
    }
    return peak;
}

TEST(PeakLevel, IsTheLargestFiniteMagnitudeForEveryLengthAndOddSample) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const float oddValues[] = {std::numeric_limits<float>::quiet_NaN(), kInfinity, -kInfinity,
                               -0.9f, 0.0f};
    for (const bool wide : {true, false}) {
        const bool available = wideVectors() || !wide;
        if (!available) {
            continue;
        }
        for (const int32_t count : {0, 1, 15, 16, 31, 32, 33, 64, 100}) {
            for (const float odd : oddValues) {
                for (const int32_t at : {0, count / 2, count - 1}) {
                    std::vector<float> samples(static_cast<size_t>(count));
                    for (int32_t i = 0; i < count; ++i) {
                        samples[static_cast<size_t>(i)] =
                            0.5f * std::sin(0.37f * static_cast<float>(i));
                    }
                    if (count > 0) {
                        samples[static_cast<size_t>(at)] = odd;
                    }
                    EXPECT_EQ(peakLevel(samples.data(), count, wide), plainPeak(samples, true))
                        << count << " samples, " << odd << " at " << at << ", wide " << wide;
                    EXPECT_EQ(peakMagnitude(samples.data(), count, wide), plainPeak(samples, false))
                        << count << " samples, " << odd << " at " << at << ", wide " << wide;
                }
            }
        }
    }
}

}  // namespace

}  // namespace kestrune::lv2
