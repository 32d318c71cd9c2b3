// `--set` followed by several settings, as the command line hands them to CLI11.
#include "host/cli/command_line.h"

#include <gtest/gtest.h>

namespace kestrune {

namespace {

using Words = std::vector<std::string>;

TEST(SeparateSetValues, GivesEachSettingItsOwnSetUntilAWordWithoutEquals) {
    const struct {
        Words given;
        Words separated;
    } cases[] = {
        {{"render", "--set", "Dry Mix=1", "Loop Mix=0", "-i", "in.wav"},
         {"render", "--set", "Dry Mix=1", "--set", "Loop Mix=0", "-i", "in.wav"}},
        // The plug-in's name after the settings ends them.
        {{"render", "--set", "a=1", "b=2", "MaFreeverb-vst", "c=3"},
         {"render", "--set", "a=1", "--set", "b=2", "MaFreeverb-vst", "c=3"}},
        {{"render", "--set=a=1", "b=2"}, {"render", "--set=a=1", "--set", "b=2"}},
        // The first value is --set's own, '=' or not: its error names it.
        {{"render", "--set", "Volume", "b=2"}, {"render", "--set", "Volume", "--set", "b=2"}},
        {{"render", "--set", "a=1", "--set", "b=2"}, {"render", "--set", "a=1", "--set", "b=2"}},
        {{"render", "--set"}, {"render", "--set"}},
        {{"render", "--settings", "a=1"}, {"render", "--settings", "a=1"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(separateSetValues(c.given), c.separated) << c.given.size();
    }
}

}  // namespace

}  // namespace kestrune
