/*
 * Tests loading a plug-in's shared library into a Plugin: both entry points, the HostError message
 * for each way loading fails, and reading texts from the plug-in. A file of 256 '#' characters
 * named Text.so gives a file that the system loader refuses. Every failure message must start with
 * the path, so the user can tell which file failed.
 */
#include "host/plugin/plugin.h"

#include <gtest/gtest.h>

#include "host/common/host_error.h"
#include "tests/host/support/host_test_support.h"

namespace kestrune {

namespace {

// Long enough for the loader to read a whole header and find it is not one.
const std::string kNotALibrary(256, '#');

TEST(Plugin, LoadsThroughVSTPluginMainAndThroughMain) {
    // The two plug-ins cover the two entry points named in the test. The channel counts read from
    // each record show that the load worked.
    const Plugin probe(host_test::testPlugin("EventProbe"));
    EXPECT_EQ(probe.record().numOutputs, 3);
    const Plugin looper(KESTRUNE_PLUGIN_PATH);
    EXPECT_EQ(looper.record().numInputs, 1);
    EXPECT_EQ(looper.record().numOutputs, 2);
}

struct BadPlugin {
    std::string path;
    const char* problem;
};

void PrintTo(const BadPlugin& plugin, std::ostream* out) { *out << plugin.problem; }

class PluginError : public testing::TestWithParam<BadPlugin> {};

TEST_P(PluginError, NamesTheFileAndTheReason) {
    host_test::TempFolder folder;
    host_test::writeText(folder / "Text.so", kNotALibrary);
    // An empty path in a case means the Text.so written here, because its full path is known only
    // once the temporary folder exists.
    const std::string path =
        GetParam().path.empty() ? (folder / "Text.so").string() : GetParam().path;
    try {
        const Plugin plugin(path);
        FAIL() << "loaded " << path;
    } catch (const HostError& error) {
        const std::string message = error.what();
        // The message must start with the path followed by ": ", and contain the case's problem
        // anywhere after that.
        EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << message;
        EXPECT_NE(message.find(GetParam().problem), std::string::npos) << message;
    }
}

// The BadMagic message quotes the magic read from the record in hex, next to the expected 'VstP'.
INSTANTIATE_TEST_SUITE_P(
    Libraries, PluginError,
    testing::Values(BadPlugin{"", "the plug-in cannot be loaded: "},  // the loader's reason follows
                    BadPlugin{"/nonexistent/Thing.so", "no such plug-in file"},
                    BadPlugin{host_test::testPlugin("NoEntry"),
                              "exports neither VSTPluginMain nor main"},
                    BadPlugin{host_test::testPlugin("BadMagic"),
                              "not a VST 2 plug-in record (magic 0x4e6f7065, expected 'VstP')"}));

TEST(Plugin, PassesTheLoadersOwnReason) {
    host_test::TempFolder folder;
    host_test::writeText(folder / "Text.so", kNotALibrary);
    try {
        const Plugin plugin(folder / "Text.so");
        FAIL();
    } catch (const HostError& error) {
        // "invalid ELF header" comes from the system loader, not from the host, so finding it
        // shows that the loader's reason is passed on.
        EXPECT_NE(std::string(error.what()).find("invalid ELF header"), std::string::npos)
            << error.what();
    }
}

TEST(Plugin, ReadsTextsIntoItsOwnBuffer) {
    Plugin probe(host_test::testPlugin("EventProbe"));
    EXPECT_EQ(probe.text(effGetEffectName), "Event Probe");
    // The second argument is the index sent with the opcode, here parameter 1. The vendor case
    // shows that an empty text is returned as "" and not as an error.
    EXPECT_EQ(probe.text(effGetParamName, 1), "Tone");
    EXPECT_EQ(probe.text(effGetVendorString), "");
}

}  // namespace

}  // namespace kestrune
