// Plug-ins that crash, abort, end the program or hang (stopped after --timeout), and renders
// stopped by a signal: kestrune says
// what happened in one line, removes its temporary files, leaves every existing file as it was,
// and ends with status 2 (a plug-in's fault) or 128 + the signal.
#include <gtest/gtest.h>

#include <thread>

#include "tests/host/cli/background_program.h"
#include "tests/host/cli/cli_test_support.h"

namespace kestrune {

namespace {

using host_test::runKestrune;

// Written into keep.wav before each run and read back after it: a failed run must leave the
// earlier file byte for byte.
constexpr const char* kEarlierTake = "an earlier take, not to be lost";

// `command` is "render" or "info", and `options` holds extras such as --timeout.
struct FaultCase {
    const char* plugin;  // a test plug-in
    const char* command;
    std::string message;  // after "kestrune: PLUGIN "
    std::vector<std::string> options = {};
};

// Prints the plug-in and command so a failing case reads as, for instance, "HangInOpen render".
void PrintTo(const FaultCase& fault, std::ostream* out) {
    *out << fault.plugin << " " << fault.command;
}

class PluginFault : public testing::TestWithParam<FaultCase> {
protected:
    void SetUp() override {
        writeAudioFile(folder / "in.wav", host_test::tone(1, 44100));
        // keep.wav exists before the render that names it as output.
        host_test::writeText(folder / "keep.wav", kEarlierTake);
    }

    host_test::TempFolder folder;
};

TEST_P(PluginFault, IsToldInOneLineAndLeavesNoFileBehind) {
    const std::string plugin = host_test::testPlugin(GetParam().plugin);
    const std::string command = GetParam().command;
    std::vector<std::string> arguments{command, plugin};
    // Only render takes an input, an output and a plot. For info, only the plug-in and `options`
    // are passed.
    if (command == "render") {
        arguments.insert(arguments.end(),
                         {"-i", (folder / "in.wav").string(), "-o", (folder / "keep.wav").string(),
                          "--plot", (folder / "plot.png").string()});
    }
    arguments.insert(arguments.end(), GetParam().options.begin(), GetParam().options.end());
    // Taken before the run: in.wav and keep.wav, so no temporary file or plot may be left after
    // it.
    const auto before = host_test::filesIn(folder.path());
    const auto run = runKestrune(arguments);
    EXPECT_EQ(run.status, 2) << run.err;
    // The whole of stderr is one line naming the plug-in.
    EXPECT_EQ(run.err, "kestrune: " + plugin + " " + GetParam().message + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(host_test::filesIn(folder.path()), before);
    EXPECT_EQ(host_test::readText(folder / "keep.wav"), kEarlierTake);
}

// The two HangInOpen cases use different timeouts, so the message must state the --timeout it was
// given, "1 s" or "0.5 s".
INSTANTIATE_TEST_SUITE_P(
    Faults, PluginFault,
    testing::Values(
        FaultCase{"CrashOnLoad", "render", "crashed (signal 11, Segmentation fault) while loading"},
        FaultCase{"CrashOnLoad", "info", "crashed (signal 11, Segmentation fault) while loading"},
        FaultCase{"CrashOnRender", "render",
                  "crashed (signal 11, Segmentation fault) while rendering"},
        FaultCase{"AbortOnRender", "render", "crashed (signal 6, Aborted) while rendering"},
        FaultCase{"ExitOnRender", "render", "ended the program (exit status 0) while rendering"},
        FaultCase{"CrashOnQuery", "info",
                  "crashed (signal 11, Segmentation fault) while answering a query"},
        FaultCase{
            "HangInEntry", "info", "did not answer VSTPluginMain within 1 s", {"--timeout", "1"}},
        FaultCase{
            "HangInEntry", "render", "did not answer VSTPluginMain within 1 s", {"--timeout", "1"}},
        FaultCase{"HangInOpen", "info", "did not answer effOpen within 1 s", {"--timeout", "1"}},
        FaultCase{
            "HangInOpen", "render", "did not answer effOpen within 0.5 s", {"--timeout", "0.5"}},
        FaultCase{"SpinOnRender",
                  "render",
                  "did not return from processReplacing within 1 s",
                  {"--timeout", "1"}}),
    [](const testing::TestParamInfo<FaultCase>& info) {
        // Plug-in and command together make each case's name unique, for instance
        // "CrashOnLoad_info".
        return std::string(info.param.plugin) + "_" + info.param.command;
    });

// `what` is the signal's name as it appears in "stopped by ...", and `status` is 128 plus the
// signal's number.
struct StopCase {
    const char* what;
    int signal;
    bool toTheGroup;  // as a terminal's Ctrl-C: kestrune and its child process alike
    int status;
};

void PrintTo(const StopCase& stop, std::ostream* out) { *out << stop.what; }

class StoppedRender : public testing::TestWithParam<StopCase> {};

// The render runs for minutes (a millisecond's sleep a block through an hour's tail): it is
// stopped while its temporary file is being written.
TEST_P(StoppedRender, RemovesTheTemporaryFileAndEndsWithTheSignalsStatus) {
    host_test::TempFolder folder;
    // The folder starts with in.wav and keep.wav, the two names expected again at the end.
    writeAudioFile(folder / "in.wav", host_test::tone(1, 44100));
    host_test::writeText(folder / "keep.wav", kEarlierTake);
    host_test::BackgroundProgram render(KESTRUNE_BINARY,
                                        {"render", host_test::testPlugin("SlowRender"), "-i",
                                         (folder / "in.wav").string(), "-o",
                                         (folder / "keep.wav").string(), "--tail", "3600", "--plot",
                                         (folder / "plot.png").string()},
                                        GetParam().toTheGroup);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits up to 20 s for two more entries beside in.wav and keep.wav; the assertion message
    // calls them temporary files.
    while (host_test::filesIn(folder.path()).size() < 4 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(host_test::filesIn(folder.path()).size(), 4u) << "no temporary files";
    // The signal comes a while after the files appear, while the render is still writing.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (GetParam().toTheGroup) {
        render.signalGroup(GetParam().signal);
    } else {
        render.signal(GetParam().signal);
    }
    // 128 + signal: SIGINT (2) gives 130, SIGTERM (15) gives 143 and SIGHUP (1) gives 129.
    EXPECT_EQ(render.waitForExit(std::chrono::seconds(20)), GetParam().status);
    EXPECT_EQ(render.err(), std::string("kestrune: stopped by ") + GetParam().what + "\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The two extra entries must be gone, and only the files from before the run remain.
    EXPECT_EQ(host_test::filesIn(folder.path()), (std::set<std::string>{"in.wav", "keep.wav"}));
    EXPECT_EQ(host_test::readText(folder / "keep.wav"), kEarlierTake);
}

// SIGINT is sent once to the process alone and once to its whole group.
INSTANTIATE_TEST_SUITE_P(Signals, StoppedRender,
                         testing::Values(StopCase{"SIGINT", SIGINT, false, 130},
                                         StopCase{"SIGINT", SIGINT, true, 130},
                                         StopCase{"SIGTERM", SIGTERM, false, 143},
                                         StopCase{"SIGHUP", SIGHUP, false, 129}),
                         [](const testing::TestParamInfo<StopCase>& info) {
                             // The suffix keeps the two SIGINT cases apart: "SIGINT" and
                             // "SIGINT_to_the_group".
                             return std::string(info.param.what) +
                                    (info.param.toTheGroup ? "_to_the_group" : "");
                         });

}  // namespace

}  // namespace kestrune
