/*
 * Checks EffectBase's text formatters against worked values and against an independent reference.
 * Every formatter writes into a sentinel-filled buffer, so each test also sees that nothing is
 * written past the terminator. The formatFloat tests set the rules the others build on: an
 * eight-character field, digits cut and never rounded, a fraction width that shrinks as the
 * integer part grows, and fixed texts for values out of range and for NaN. Decibels, hertz and
 * milliseconds are expected to go through the effect's own formatFloat and getSampleRate, which
 * RecordingFloatEffect checks by overriding both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/frame/probe_effect.h"

namespace kestrune {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr char kSentinel = '#';
// Leaves room past the eight-character field and its terminator, so stray writes beyond the text
// show up as bytes that are no longer the sentinel.
constexpr size_t kBufferSize = 32;

// A buffer filled with the sentinel, to see what a formatter writes and where it stops.
struct TextBuffer {
    TextBuffer() { std::memset(bytes, kSentinel, sizeof bytes); }
    // Reads up to the first terminator, so a formatter must write one within the 32 bytes.
    std::string text() const { return std::string(bytes); }
    // Nothing written after the terminator.
    bool untouchedAfterText() const {
        // Starts one byte past the terminator. For "0.500000" that means bytes 9 through 31.
        for (size_t i = std::strlen(bytes) + 1; i < sizeof bytes; ++i) {
            if (bytes[i] != kSentinel) {
                return false;
            }
        }
        return true;
    }
    char bytes[kBufferSize];
};

struct FloatCase {
    float value;
    const char* text;
};

std::string formatFloat(MinimalEffect& effect, float value) {
    TextBuffer buffer;
    effect.formatFloat(value, buffer.bytes);
    EXPECT_TRUE(buffer.untouchedAfterText()) << value;
    return buffer.text();
}

TEST(FormatFloat, WorkedResultsAndEdges) {
    // 0.95f is stored as 0.94999998…, which is cut to 0.949999. 99999999.0f is stored as 100000000
    // and so shows Huge. -0.0f is not below zero, so it gets no sign, while -1e-7 keeps its sign
    // and leaves five places for the fraction.
    const FloatCase cases[] = {
        // Worked results.
        {0.5f, "0.500000"},
        {1.0f, "1.000000"},
        {0.95f, "0.949999"},
        {-3.0f, "-3.00000"},
        {12345.678f, "12345.67"},
        {0.0f, "0.000000"},
        {-0.0f, "0.000000"},
        {0.9f, "0.899999"},
        {44100.0f, "44100.00"},
        {1234567.0f, "1234567."},
        {-123456.0f, "-123456."},
        {100000000.0f, " Huge!  "},
        {-10000000.0f, " Huge!  "},
        // Limits and infinities.
        {99999999.0f, " Huge!  "},
        {kInfinity, " Huge!  "},
        {-kInfinity, " Huge!  "},
        {3.0e38f, " Huge!  "},
        // Cut, never rounded; a fraction width that follows the integer width.
        {9.999999f, "9.999999"},
        {99.99f, "99.98999"},
        {123456.7f, "123456.7"},
        {-12345.67f, "-12345.6"},
        {-0.5f, "-0.50000"},
        {0.1f, "0.100000"},
        {10.0f, "10.00000"},
        {100.0f, "100.0000"},
        {1000000.0f, "1000000."},
        {-999999.0f, "-999999."},
        // Tiny magnitudes keep their sign but show no digits.
        {1.0e-7f, "0.000000"},
        {-1.0e-7f, "-0.00000"},
        {std::numeric_limits<float>::denorm_min(), "0.000000"},
    };
    MinimalEffect effect;
    for (const FloatCase& c : cases) {
        EXPECT_EQ(formatFloat(effect, c.value), c.text) << c.value;
    }
}

// Integer digits that fill the field stand whole, without a point.
TEST(FormatFloat, IntegerDigitsThatFillTheFieldAreAllShown) {
    // Eight digits, or a sign and seven, fill the field, so no point is added and -1000000.5 loses
    // its fraction.
    const FloatCase cases[] = {
        {12345678.0f, "12345678"}, {10000000.0f, "10000000"},
        {99999992.0f, "99999992"},  // the largest float below 100000000
        {-1234567.0f, "-1234567"}, {-1000000.0f, "-1000000"},
        {-9999999.0f, "-9999999"}, {-1000000.5f, "-1000000"},
    };
    MinimalEffect effect;
    for (const FloatCase& c : cases) {
        EXPECT_EQ(formatFloat(effect, c.value), c.text) << c.value;
    }
}

TEST(FormatFloat, NotANumberHasAText) {
    MinimalEffect effect;
    // The sign of NaN is ignored and both give the same text.
    EXPECT_EQ(formatFloat(effect, std::numeric_limits<float>::quiet_NaN()), "  NaN   ");
    EXPECT_EQ(formatFloat(effect, -std::numeric_limits<float>::quiet_NaN()), "  NaN   ");
}

TEST(FormatFloat, OverwritesWhateverTheTextHeld) {
    MinimalEffect effect;
    char text[16] = "previous text";
    // Each call writes its whole text with a terminator, so the longer earlier string leaves no
    // tail.
    effect.formatFloat(1.0e9f, text);
    EXPECT_STREQ(text, " Huge!  ");
    effect.formatFloat(2.5f, text);
    EXPECT_STREQ(text, "2.500000");
}

// The text a float should show, from its exact decimal expansion cut to the field.
std::string expectedText(float value) {
    const bool negative = value < 0.0f;
    const double magnitude = std::fabs(static_cast<double>(value));
    // The negative limit is 9999999, so the sign and seven digits still fit in eight characters.
    if (magnitude > (negative ? 9999999.0 : 99999999.0)) {
        return " Huge!  ";
    }
    char exact[256];
    std::snprintf(exact, sizeof exact, "%.160f", magnitude);  // every float's expansion, whole
    const std::string digits(exact);
    const size_t point = digits.find('.');
    // Appended, not `"-" + digits`: g++ 12 at -O3 reports a false -Wrestrict inside that operator+.
    std::string text = std::string(negative ? "-" : "").append(digits, 0, point);
    // Eight or more characters of sign and integer digits stand alone. Otherwise a point is added
    // and the field is filled to eight from the fraction, cut and not rounded. For example, 12.5
    // gives "12", then "12.", then five fraction digits, "12.50000".
    if (text.size() >= 8) {
        return text;
    }
    text += '.';
    return text + digits.substr(point + 1, 8 - text.size());
}

TEST(FormatFloat, AgreesWithTheExactDecimalExpansionCutToTheField) {
    std::mt19937 random(20240611u);
    std::uniform_int_distribution<uint32_t> anyBits;
    std::uniform_real_distribution<float> displayRange(-2.0f, 2.0f);
    MinimalEffect effect;
    // One value each round comes from random bits and so reaches every exponent, infinities and
    // denormals. The other is drawn from -2 to 2. NaN patterns are skipped because the text for
    // NaN is tested above, and hexfloat prints the exact failing value.
    for (int i = 0; i < 20000; ++i) {
        float values[2];
        const uint32_t bits = anyBits(random);
        std::memcpy(&values[0], &bits, sizeof bits);
        values[1] = displayRange(random);
        for (float value : values) {
            if (std::isnan(value)) {
                continue;
            }
            ASSERT_EQ(formatFloat(effect, value), expectedText(value)) << std::hexfloat << value;
        }
    }
}

TEST(FormatDecibels, GainsInDecibelsAndMinusInfinityForNoGain) {
    // Twenty times the base-10 log of the gain, so 0.5 gives -6.0205…, cut to -6.02059. Zero,
    // negative and NaN gains show -oo, and an infinite gain shows Huge.
    const FloatCase cases[] = {
        {1.0f, "0.000000"},
        {0.5f, "-6.02059"},
        {2.0f, "6.020599"},
        {10.0f, "20.00000"},
        {0.001f, "-60.0000"},
        {0.0f, "  -oo   "},
        {-0.0f, "  -oo   "},
        {-1.0f, "  -oo   "},
        {std::numeric_limits<float>::quiet_NaN(), "  -oo   "},
        {kInfinity, " Huge!  "},
    };
    MinimalEffect effect;
    for (const FloatCase& c : cases) {
        TextBuffer buffer;
        effect.formatDecibels(c.value, buffer.bytes);
        EXPECT_EQ(buffer.text(), c.text) << c.value;
        EXPECT_TRUE(buffer.untouchedAfterText()) << c.value;
    }
}

struct RateCase {
    float sampleRate;
    float samples;
    const char* text;
};

// Runs each case through `format` on an effect at the case's sample rate.
template <size_t Count>
void expectRateTexts(const RateCase (&cases)[Count], void (EffectBase::*format)(float, char*)) {
    for (const RateCase& c : cases) {
        // A fresh effect per case, so each case starts from its own setSampleRate.
        MinimalEffect effect;
        effect.setSampleRate(c.sampleRate);
        TextBuffer buffer;
        (effect.*format)(c.samples, buffer.bytes);
        EXPECT_EQ(buffer.text(), c.text) << c.samples << " samples at " << c.sampleRate;
        EXPECT_TRUE(buffer.untouchedAfterText());
    }
}

TEST(FormatHertz, SampleRateOverPeriod) {
    // The sample rate divided by the period. 44100/1000 gives 44.1, which as a float is just below
    // it and is cut to 44.09999. A zero or NaN period shows 0, and a denormal period overflows to
    // infinity, which shows Huge.
    const RateCase cases[] = {
        {44100.0f, 100.0f, "441.0000"},
        {44100.0f, 1000.0f, "44.09999"},
        {44100.0f, 1.0f, "44100.00"},
        {44100.0f, -100.0f, "-441.000"},
        {44100.0f, 0.25f, "176400.0"},
        {48000.0f, 480.0f, "100.0000"},
        // No period: the text of 0, without dividing.
        {44100.0f, 0.0f, "0.000000"},
        {44100.0f, -0.0f, "0.000000"},
        {44100.0f, std::numeric_limits<float>::quiet_NaN(), "0.000000"},
        {0.0f, 0.0f, "0.000000"},
        // Quotients beyond the float range.
        {44100.0f, std::numeric_limits<float>::denorm_min(), " Huge!  "},
        {0.0f, 100.0f, "0.000000"},
    };
    expectRateTexts(cases, &EffectBase::formatHertz);
}

TEST(FormatMilliseconds, DurationAtTheSampleRate) {
    // The samples divided by the rate, times 1000. 441 samples at 44100 give 10. A rate of 0 is
    // divided anyway: ±1 give ±infinity, shown as Huge, and 0/0 is NaN.
    const RateCase cases[] = {
        {44100.0f, 44100.0f, "1000.000"},
        {44100.0f, 441.0f, "10.00000"},
        {44100.0f, 1.0f, "0.022675"},
        {44100.0f, 0.0f, "0.000000"},
        {44100.0f, -441.0f, "-10.0000"},
        {48000.0f, 48.0f, "1.000000"},
        {44100.0f, 3.0e38f, " Huge!  "},
        {1.0e-30f, 1.0e30f, " Huge!  "},
        // A rate of 0 gives the quotient's text and never traps.
        {0.0f, 1.0f, " Huge!  "},
        {0.0f, -1.0f, " Huge!  "},
        {-0.0f, 1.0f, " Huge!  "},
        {0.0f, 0.0f, "  NaN   "},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, "  NaN   "},
    };
    expectRateTexts(cases, &EffectBase::formatMilliseconds);
}

TEST(FormatInteger, RightAlignedInSevenAndHugeOutsideTheField) {
    const struct {
        int32_t value;
        const char* text;
    } cases[] = {
        {5, "      5"},          {-5, "     -5"},
        {0, "      0"},          {12345, "  12345"},
        {1234567, "1234567"},    {-123456, "-123456"},
        {12345678, "12345678"},  {99999999, "99999999"},
        {100000000, " Huge!  "}, {std::numeric_limits<int32_t>::max(), " Huge!  "},
        {-1234567, "-1234567"},  {-9999999, "-9999999"},
        {-10000000, " Huge!  "}, {std::numeric_limits<int32_t>::min(), " Huge!  "},
    };
    MinimalEffect effect;
    for (const auto& c : cases) {
        TextBuffer buffer;
        effect.formatInteger(c.value, buffer.bytes);
        EXPECT_EQ(buffer.text(), c.text) << c.value;
        EXPECT_TRUE(buffer.untouchedAfterText()) << c.value;
    }
}

TEST(Formatters, NullTextIsLeftAlone) {
    // The test expects each formatter to return without writing when given a null text, including
    // on the Huge and -oo paths.
    MinimalEffect effect;
    effect.formatFloat(1.0f, nullptr);
    effect.formatFloat(1.0e9f, nullptr);
    effect.formatDecibels(0.0f, nullptr);
    effect.formatDecibels(1.0f, nullptr);
    effect.formatHertz(100.0f, nullptr);
    effect.formatMilliseconds(100.0f, nullptr);
    effect.formatInteger(5, nullptr);
    effect.formatInteger(-100000000, nullptr);
}

// An effect that shows its own floats and sample rate: the other formatters go through both.
class RecordingFloatEffect : public MinimalEffect {
public:
    // Logs each value and writes a fixed text, so the test sees which value each of the other
    // formatters passed on.
    void formatFloat(float value, char* text) override {
        shown.push_back(value);
        std::strcpy(text, "shown");
    }
    float getSampleRate() override { return 1000.0f; }
    std::vector<float> shown;
};

TEST(Formatters, DecibelsHertzAndMillisecondsCallTheEffectsOwnOperations) {
    RecordingFloatEffect effect;
    char text[16];
    effect.formatDecibels(10.0f, text);
    effect.formatHertz(4.0f, text);
    effect.formatHertz(0.0f, text);
    effect.formatMilliseconds(500.0f, text);
    EXPECT_STREQ(text, "shown");
    // With the rate fixed at 1000: decibels of 10 give 20, hertz for 4 samples give 1000/4 = 250,
    // a zero period still passes 0 to formatFloat, and 500 samples are 500 ms.
    EXPECT_EQ(effect.shown, (std::vector<float>{20.0f, 250.0f, 0.0f, 500.0f}));
}

}  // namespace

}  // namespace kestrune
