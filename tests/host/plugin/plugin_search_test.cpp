/*
 * Tests how a plug-in name becomes a file. pluginSearchFolders builds an ordered list of folders
 * from the program's own folder, VST_PATH and HOME. findPlugin then looks for the name in those
 * folders in turn. ScopedVariable sets an environment variable for one test without leaking it
 * into later tests, and failures come back as a HostError that lists the folders searched.
 */
#include "host/plugin/plugin_search.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "host/common/host_error.h"
#include "tests/host/support/host_test_support.h"

namespace kestrune {

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedVariable {
public:
    // The old value is saved before it is overwritten, so the destructor can restore it. A
    // variable that was unset is kept as an empty optional, so it is unset again rather than left
    // empty.
    ScopedVariable(const char* variableName, const std::string& value) : name(variableName) {
        if (const char* old = std::getenv(name)) {
            previous = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (previous) {
            setenv(name, previous->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    // Copying is deleted so that only one object ever restores the variable.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name;
    std::optional<std::string> previous;
};

TEST(PluginSearch, LooksBesideTheProgramThenInstalledThenVstPathThenTheUsualFolders) {
    // The double colon leaves an empty entry between the two folders, and the expected list shows
    // that it is dropped.
    const ScopedVariable vstPath("VST_PATH", "/first/vst::/second/vst");
    const ScopedVariable home("HOME", "/home/player");
    // For /opt/kestrune/bin, the installed folder is its parent's lib/vst. HOME gives
    // /home/player/.vst, and the two system folders come last.
    const std::vector<std::filesystem::path> expected{
        "/opt/kestrune/bin", "/opt/kestrune/lib/vst", "/first/vst",  "/second/vst",
        "/home/player/.vst", "/usr/local/lib/vst",    "/usr/lib/vst"};
    EXPECT_EQ(pluginSearchFolders("/opt/kestrune/bin"), expected);
}

TEST(PluginSearch, FindsANameWithOrWithoutItsSuffixInTheFirstFolderThatHasIt) {
    host_test::TempFolder early;
    host_test::TempFolder late;
    // Both folders hold Echo.so so that the result shows the earlier folder wins. Plain has no
    // suffix and lies only in the later folder.
    host_test::writeText(late / "Echo.so", "");
    host_test::writeText(late / "Plain", "");
    host_test::writeText(early / "Echo.so", "");
    const std::vector<std::filesystem::path> folders{early.path(), late.path()};
    EXPECT_EQ(findPlugin("Echo", folders), early / "Echo.so");
    EXPECT_EQ(findPlugin("Echo.so", folders), early / "Echo.so");
    EXPECT_EQ(findPlugin("Plain", folders), late / "Plain");
}

TEST(PluginSearch, TakesAPathAsItIs) {
    // A name given as a path, relative with ./ or absolute, is returned unchanged. The file's
    // existence is not checked, and no folders are needed.
    EXPECT_EQ(findPlugin("./missing/Thing.so", {}), std::filesystem::path("./missing/Thing.so"));
    EXPECT_EQ(findPlugin("/abs/Thing.so", {}), std::filesystem::path("/abs/Thing.so"));
}

TEST(PluginSearch, AnUnknownNameIsReportedWithTheFoldersSearched) {
    host_test::TempFolder folder;
    try {
        findPlugin("Nowhere", {folder.path(), "/usr/lib/vst"});
        FAIL();
    } catch (const HostError& error) {
        // The folders are listed in search order and joined by ", ".
        EXPECT_EQ(std::string(error.what()), "Nowhere: no such plug-in (looked in " +
                                                 folder.path().string() + ", /usr/lib/vst)");
    }
}

}  // namespace

}  // namespace kestrune
