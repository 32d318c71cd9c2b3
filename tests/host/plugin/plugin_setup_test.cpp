/*
 * Tests setUpPlugin, which loads a plug-in from a PluginSetup (path, optional program, parameter
 * settings), selects the program and then applies the settings. The built plug-in at
 * KESTRUNE_PLUGIN_PATH is used to check that order. The parameterised suite checks that each
 * failure is a HostError whose message starts with the plug-in's path.
 */
#include "host/plugin/plugin_setup.h"

#include <gtest/gtest.h>

#include "host/common/host_error.h"
#include "tests/host/support/host_test_support.h"

namespace kestrune {

namespace {

// The program comes first: parameters set after it are not overwritten by it.
TEST(PluginSetup, SelectsTheProgramThenAppliesTheSettings) {
    // A separately loaded copy shows what program 1 sets parameter 0 to, so the value chosen below
    // is sure to differ from it.
    const std::unique_ptr<Plugin> looper = loadPlugin(KESTRUNE_PLUGIN_PATH);
    selectProgram(*looper, 1);
    const float programValue = looper->parameter(0);
    // Choosing a value on the other side of 0.5 makes it differ from the program's value; for
    // example, a program value of 0.3 gives 0.875. If the program were applied after the setting,
    // parameter 0 would read back the program's value instead.
    const float setValue = programValue < 0.5f ? 0.875f : 0.125f;

    const std::unique_ptr<Plugin> plugin =
        setUpPlugin({KESTRUNE_PLUGIN_PATH, 1, {{"0", setValue}}});
    EXPECT_EQ(plugin->dispatch(effGetProgram), 1);
    EXPECT_FLOAT_EQ(plugin->parameter(0), setValue);
    // Parameter 1 is not set, so it must keep the value that program 1 gives it.
    EXPECT_FLOAT_EQ(plugin->parameter(1), looper->parameter(1));
}

struct FailedSetup {
    const char* what;
    PluginSetup setup;
    std::string message;  // after the plug-in's path and ": "
};

// gtest prints a test parameter through PrintTo, so failures show the case's description instead
// of the struct's bytes.
void PrintTo(const FailedSetup& failed, std::ostream* out) { *out << failed.what; }

class PluginSetupError : public testing::TestWithParam<FailedSetup> {};

TEST_P(PluginSetupError, NamesThePluginAndTheProblem) {
    const PluginSetup& setup = GetParam().setup;
    try {
        setUpPlugin(setup);
        FAIL() << "set up " << setup.plugin;
    } catch (const HostError& error) {
        EXPECT_EQ(std::string(error.what()), setup.plugin + ": " + GetParam().message);
    }
}

// The NoOutputs case also asks for program 5 and a parameter that does not exist, yet only the
// missing outputs are reported, which shows that check runs first. EventProbe has no programs, so
// program 0 is refused.
INSTANTIATE_TEST_SUITE_P(
    Setups, PluginSetupError,
    testing::Values(FailedSetup{"no outputs, checked first",
                                {host_test::testPlugin("NoOutputs"), 5, {{"Volume", 0.5f}}},
                                "the plug-in has no audio outputs"},
                    FailedSetup{"no such program",
                                {host_test::testPlugin("EventProbe"), 0, {}},
                                "no program 0 (it has 0, from 0)"},
                    FailedSetup{
                        "no such parameter",
                        {host_test::testPlugin("EventProbe"), std::nullopt, {{"Volume", 0.5f}}},
                        "no parameter named 'Volume' (it has: Gain, Tone)"}));

}  // namespace

}  // namespace kestrune
