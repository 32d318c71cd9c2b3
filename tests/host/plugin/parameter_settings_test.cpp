/*
 * Tests the parsing of name=value parameter settings, looking up a parameter on the EventProbe
 * test plug-in by name or index, and the bounds check on program numbers. Parsing goes through
 * parseParameterSetting and lookup through findParameter. Each refusal is expected as a HostError
 * with a fixed message.
 */
#include "host/plugin/parameter_settings.h"

#include <gtest/gtest.h>

#include "host/common/host_error.h"
#include "host/plugin/plugin.h"
#include "tests/host/support/host_test_support.h"

namespace kestrune {

namespace {

TEST(ParameterSetting, ReadsNameAndValue) {
    // The cases show the rules: spaces around the name and the value are trimmed, a name may be
    // all digits, and the last '=' splits the text, so "a=b=0" gives the name "a=b" and the value
    // 0.
    const std::vector<std::tuple<std::string, std::string, float>> cases{
        {"Dry Mix=0.5", "Dry Mix", 0.5f},
        {" Feedback = 0.25 ", "Feedback", 0.25f},
        {"2=1", "2", 1.0f},
        {"a=b=0", "a=b", 0.0f},
    };
    for (const auto& [text, name, value] : cases) {
        const ParameterSetting setting = parseParameterSetting(text);
        EXPECT_EQ(setting.parameter, name) << text;
        EXPECT_EQ(setting.value, value) << text;
    }
}

TEST(ParameterSetting, RefusesWhatIsNotNameEqualsValueFromZeroToOne) {
    // Each text must be refused: one with no '=', an empty name or value, a value that is not
    // wholly a number, NaN, or a value outside 0 to 1 such as 1.5 or -0.1.
    for (const char* text :
         {"Dry Mix", "=0.5", "x=", "x=abc", "x=1.5", "x=-0.1", "x=nan", "x=0.5x"}) {
        try {
            parseParameterSetting(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const HostError& error) {
            // rfind from position 0 checks only that the message begins with "--set: ".
            EXPECT_EQ(std::string(error.what()).rfind("--set: ", 0), 0u) << error.what();
        }
    }
}

TEST(ParameterSetting, FindsParametersByNameIgnoringCaseOrByIndex) {
    Plugin probe(host_test::testPlugin("EventProbe"));
    // The name is matched without regard to case, so "tone" finds Tone. A decimal text is taken as
    // an index, so "1" also gives parameter 1.
    EXPECT_EQ(findParameter(probe, "Gain"), 0);
    EXPECT_EQ(findParameter(probe, "tone"), 1);
    EXPECT_EQ(findParameter(probe, "1"), 1);
}

TEST(ParameterSetting, AnUnknownParameterIsReportedWithThoseThereAre) {
    Plugin probe(host_test::testPlugin("EventProbe"));
    const std::string prefix = host_test::testPlugin("EventProbe") + ": ";
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Volume", "no parameter named 'Volume' (it has: Gain, Tone)"},
        {"2", "no parameter 2 (it has 2)"},
        {"-1", "no parameter -1 (it has 2)"},
    };
    for (const auto& [name, problem] : cases) {
        try {
            findParameter(probe, name);
            ADD_FAILURE() << "found " << name;
        } catch (const HostError& error) {
            EXPECT_EQ(std::string(error.what()), prefix + problem);
        }
    }
}

TEST(ParameterSetting, AProgramOutOfRangeIsRefused) {
    Plugin probe(host_test::testPlugin("EventProbe"));
    EXPECT_THROW(selectProgram(probe, 0), HostError);
}

}  // namespace

}  // namespace kestrune
