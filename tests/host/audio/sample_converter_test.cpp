/*
 * Checks SampleConverter on float samples bound for a file. It checks the replacing of non-finite
 * values and the counts in its report. It checks rounding and clipping to integer widths, the
 * 16-bit dither and the text form of a peak level. Each converter keeps its report across calls,
 * so the tests read report() after the conversions they care about.
 */
#include "host/audio/sample_converter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kestrune {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

TEST(SampleConverter, WritesEverySampleThatIsNotANumberAsZeroAndCountsIt) {
    SampleConverter converter(SampleType::float32);
    std::vector<float> samples{0.5f, kNaN, -kInfinity, 1e-40f, kInfinity, -2.0f};
    // The second clean sees only finite values, so the count stays at 3 rather than 6; the
    // subnormal 1e-40 and the out-of-range -2.0 pass unchanged, since clean touches only
    // non-finite samples.
    converter.clean(samples);
    converter.clean(samples);
    EXPECT_EQ(samples, (std::vector<float>{0.5f, 0.0f, 0.0f, 1e-40f, 0.0f, -2.0f}));
    EXPECT_EQ(converter.report().nonFinite, 3);
}

struct IntegerCase {
    SampleType type;
    float sample;
    // Integer results are left-aligned in 32 bits; shifting right by 32 minus the format's bits
    // gives this value. For 24 bits the shift is 8.
    int32_t expected;  // in the format's own width
    bool clips;
};

void PrintTo(const IntegerCase& integer, std::ostream* out) {
    *out << bitsOf(integer.type) << " bits, " << integer.sample;
}

class SampleToInteger : public testing::TestWithParam<IntegerCase> {};

TEST_P(SampleToInteger, RoundsAndClipsAtFullScale) {
    SampleConverter converter(GetParam().type);
    const std::vector<float> samples{GetParam().sample};
    std::vector<int32_t> out(1);
    converter.toIntegers(samples, out);
    // The shift is arithmetic on a signed value, so negative results keep their sign: -1.0 reads
    // back as -8388608.
    EXPECT_EQ(out[0] >> (32 - bitsOf(GetParam().type)), GetParam().expected);
    EXPECT_EQ(converter.report().clipped, GetParam().clips ? 1 : 0);
    // The peak is the input's magnitude even when the sample clips, e.g. 2.5, not full scale.
    EXPECT_EQ(converter.report().peak, std::abs(GetParam().sample));
}

// Worked cases: 0.5 × 8388608 = 4194304. +1.0 gives 8388608, one past the largest code, and is
// held at 8388607 without counting as a clip. 1.5 steps round to 2.
INSTANTIATE_TEST_SUITE_P(Samples, SampleToInteger,
                         testing::Values(IntegerCase{SampleType::pcm24, 0.5f, 4194304, false},
                                         IntegerCase{SampleType::pcm24, -1.0f, -8388608, false},
                                         IntegerCase{SampleType::pcm24, 1.0f, 8388607, false},
                                         IntegerCase{SampleType::pcm24, 2.5f, 8388607, true},
                                         IntegerCase{SampleType::pcm24, -3.0f, -8388608, true},
                                         IntegerCase{SampleType::pcm24, 1.5f / 8388608.0f, 2,
                                                     false}));

// TPDF dither: at most one step either way, zero on average, and the same sequence every time.
TEST(SampleConverter, DithersSixteenBitsWithinAStepTheSameWayEveryTime) {
    const std::vector<float> silence(20000, 0.0f);
    std::vector<int32_t> first(silence.size());
    std::vector<int32_t> second(silence.size());
    // Two fresh converters must produce the same dither, so its sequence depends on nothing
    // outside the converter.
    SampleConverter(SampleType::pcm16).toIntegers(silence, first);
    SampleConverter(SampleType::pcm16).toIntegers(silence, second);
    EXPECT_EQ(first, second);
    double sum = 0.0;
    int nonZero = 0;
    for (const int32_t value : first) {
        // For 16 bits the shift is 16, giving the step in the format's width.
        const int32_t step = value >> 16;
        EXPECT_LE(std::abs(step), 1);
        sum += step;
        nonZero += step != 0 ? 1 : 0;
    }
    EXPECT_LT(std::abs(sum / static_cast<double>(first.size())), 0.02);
    EXPECT_GT(nonZero, 4000);  // about a quarter of TPDF values round away from 0
}

// 20·log10(2) is about 6.02 and 20·log10(0.5) about -6.02; both print with one decimal and an
// explicit sign.
TEST(SampleConverter, TellsThePeakInDecibelsFullScale) {
    EXPECT_EQ(decibelsFullScale(2.0f), "+6.0 dBFS");
    EXPECT_EQ(decibelsFullScale(0.5f), "-6.0 dBFS");
}

}  // namespace

}  // namespace kestrune
