// Plug-in folders (`NAME.vst/` holding the library) and `kestrune list`.
#include <gtest/gtest.h>

#include "tests/host/cli/cli_test_support.h"

namespace kestrune {

namespace {

using host_test::runKestrune;

// The search folder holds two .vst folders with a library inside, an empty .vst folder, a library
// that crashes when queried, a 256-byte text file named like a library, and a working library
// whose name comes last alphabetically, so finding it shows the listing went past the failures.
class PluginFolders : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder / "vst" / "Probe.vst");
        std::filesystem::copy_file(host_test::testPlugin("EventProbe"),
                                   folder / "vst" / "Probe.vst" / "Probe.so");
        std::filesystem::create_directories(folder / "vst" / "Other.vst");
        std::filesystem::copy_file(host_test::testPlugin("EventProbe"),
                                   folder / "vst" / "Other.vst" / "inside.so");
        std::filesystem::create_directories(folder / "vst" / "Empty.vst");
        std::filesystem::copy_file(host_test::testPlugin("CrashOnQuery"),
                                   folder / "vst" / "Crash.so");
        // 256 '#' characters: not a shared object, so the loader has to refuse it.
        host_test::writeText(folder / "vst" / "Words.so", std::string(256, '#'));
        std::filesystem::copy_file(host_test::testPlugin("LifecycleProbe"),
                                   folder / "vst" / "Zlast.so");
    }

    // VST_PATH names only the fixture's folder and HOME points at the temporary folder, so no
    // plug-in installed on the machine can answer.
    host_test::Environment searchPath() const {
        return {{"VST_PATH", (folder / "vst").string()}, {"HOME", folder.path().string()}};
    }

    host_test::TempFolder folder;
};

TEST_F(PluginFolders, AFolderStandsForTheLibraryInside) {
    const std::string probe = (folder / "vst" / "Probe.vst" / "Probe.so").string();
    const std::string other = (folder / "vst" / "Other.vst" / "inside.so").string();
    // A bare name, the folder's path and that path with a trailing slash all lead to the same
    // library. "Other" shows that the library inside need not share the folder's name.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Probe", probe},
        {(folder / "vst" / "Probe.vst").string(), probe},
        {(folder / "vst" / "Probe.vst").string() + "/", probe},
        {"Other", other},
    };
    for (const auto& [given, found] : cases) {
        const auto run = runKestrune({"info", given}, searchPath());
        ASSERT_EQ(run.status, 0) << given << ": " << run.err;
        EXPECT_NE(run.out.find("plug-in:        " + found + "\n"), std::string::npos) << given;
    }
    // A .vst folder with no .so in it is a usage error: exit status 2, and the message names the
    // folder.
    const auto empty = runKestrune({"info", "Empty"}, searchPath());
    EXPECT_EQ(empty.status, 2);
    EXPECT_EQ(empty.err, "kestrune: " + (folder / "vst" / "Empty.vst").string() +
                             ": a plug-in folder without a library (.so) in it\n");
}

// Each plug-in loads in a process of its own: the one that crashes is listed as crashed, the
// file that is no library with the loader's reason, and the listing goes on past both.
// A plug-in that hangs is listed as hung once the time limit is up, and the listing goes on.
TEST_F(PluginFolders, ListTellsOfEveryPluginOnTheSearchPath) {
    // Added only here, so the other test never waits on it. With --timeout 1 it is reported as
    // hung after one second.
    std::filesystem::copy_file(host_test::testPlugin("HangInEntry"), folder / "vst" / "Hang.so");
    const auto json = runKestrune({"list", "--json", "--timeout", "1"}, searchPath());
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_TRUE(host_test::isJson(json.out)) << json.out;
    const std::string vst = (folder / "vst").string();
    // Only prefixes are matched for the Probe, Words and Zlast entries, because the loader's own
    // wording for Words comes after the prefix. The id is checked three ways: 'Prob' as 0x50726f62
    // is the decimal 1349676898.
    for (const std::string& entry :
         {"{\"path\": \"" + vst +
              "/Crash.so\", \"error\": \"crashed (signal 11, Segmentation fault) "
              "while answering a query\"}",
          "{\"path\": \"" + vst +
              "/Other.vst/inside.so\", \"name\": \"Event Probe\", \"vendor\": \"\", "
              "\"uniqueId\": {\"chars\": \"Prob\", \"hex\": \"0x50726f62\", "
              "\"value\": 1349676898}, \"inputs\": 2, \"outputs\": 3}",
          "{\"path\": \"" + vst + "/Probe.vst/Probe.so\", \"name\": \"Event Probe\"",
          "{\"path\": \"" + vst +
              "/Hang.so\", \"error\": \"hung (did not answer VSTPluginMain within 1 s)\"}",
          "{\"path\": \"" + vst + "/Words.so\", \"error\": \"the plug-in cannot be loaded: ",
          "{\"path\": \"" + vst + "/Zlast.so\", \"name\": "}) {
        EXPECT_NE(json.out.find(entry), std::string::npos) << entry << "\n" << json.out;
    }
    // The text listing puts each path on its own line, followed by an indented line with the
    // plug-in's details or its failure.
    const auto text = runKestrune({"list", "--timeout", "1"}, searchPath());
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find(vst + "/Crash.so\n  crashed (signal 11, Segmentation fault) while "
                                  "answering a query\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find(
                  vst + "/Probe.vst/Probe.so\n  Event Probe, id 'Prob' 0x50726f62, 2 in, 3 out\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find(vst + "/Hang.so\n  hung (did not answer VSTPluginMain within 1 s)\n"),
              std::string::npos)
        << text.out;
}

}  // namespace

}  // namespace kestrune
