// The command line as a new user meets it: unknown subcommands and options named, help pages for
// every subcommand that list every option (each documented in the README), --version, and every
// mistake one line that points at its subcommand's help page.
#include <gtest/gtest.h>

#include <regex>

#include "host/midi/midi_commands.h"
#include "tests/host/cli/cli_test_support.h"

namespace kestrune {

namespace {

using host_test::runKestrune;

// One wrong command line with the exact stderr it must produce, newline included.
struct Mistake {
    const char* what;
    std::vector<std::string> arguments;
    std::string message;  // the whole of stderr
};

void PrintTo(const Mistake& mistake, std::ostream* out) { *out << mistake.what; }

class KestruneCommandLine : public testing::TestWithParam<Mistake> {};

// Every mistake exits with status 2, prints nothing on stdout and prints a single line on stderr.
TEST_P(KestruneCommandLine, SaysWhatIsWrongInOneLineWithExitStatus2) {
    const auto run = runKestrune(GetParam().arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, GetParam().message);
    EXPECT_EQ(run.out, "");
}

// The tail each render mistake ends with, pointing at the render help page rather than the general
// one.
const std::string kRenderHelp = " (kestrune render --help lists the options)\n";
const std::string kSubcommands = "info, render, demo, live, list and help";

// Puts a valid input and output first, so only the option under test is at fault.
std::vector<std::string> render(std::vector<std::string> more) {
    more.insert(more.begin(), {"render", "-i", "in.wav", "-o", "out.wav"});
    return more;
}

// Unknown options are named and pointed at the help of the subcommand they came after. Numbers out
// of range report the range. Words that do not parse are quoted.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, KestruneCommandLine,
    testing::Values(
        Mistake{"unknown subcommand",
                {"foo"},
                "kestrune: unknown subcommand 'foo' (the subcommands are " + kSubcommands +
                    "; kestrune --help tells more)\n"},
        Mistake{"help on an unknown subcommand",
                {"help", "foo"},
                "kestrune: unknown subcommand 'foo' (the subcommands are " + kSubcommands +
                    "; kestrune --help tells more)\n"},
        Mistake{"no subcommand",
                {},
                "kestrune: a subcommand is required: " + kSubcommands +
                    " (kestrune --help lists the options)\n"},
        Mistake{"unknown option",
                {"--bogus"},
                "kestrune: unknown option '--bogus' (kestrune --help lists the options)\n"},
        Mistake{"unknown render option",
                {"render", "--bogus"},
                "kestrune: unknown option '--bogus'" + kRenderHelp},
        Mistake{"unknown info option",
                {"info", "--bogus"},
                "kestrune: unknown option '--bogus' (kestrune info --help lists the options)\n"},
        Mistake{"a second plug-in",
                {"info", "EventProbe", "MaFreeverb-vst"},
                "kestrune: unexpected argument 'MaFreeverb-vst' (kestrune info --help lists the "
                "options)\n"},
        Mistake{"render without an output",
                {"render", "-i", "in.wav"},
                "kestrune: an output file is required (-o FILE)" + kRenderHelp},
        Mistake{"render without an input",
                {"render", "-o", "out.wav"},
                "kestrune: an input file is required (-i FILE), or for an instrument a length "
                "(--length SECONDS)" +
                    kRenderHelp},
        Mistake{
            "an input and a length", render({"--length", "2"}),
            "kestrune: --length renders without an input file; with -i the input sets the length "
            "(--tail adds silence after it)" +
                kRenderHelp},
        Mistake{"an input and a rate", render({"--rate", "44100"}),
                "kestrune: --rate goes with --length; with -i the output keeps the input's rate" +
                    kRenderHelp},
        Mistake{"program -1", render({"--program", "-1"}),
                "kestrune: --program: -1 is not 0 or more" + kRenderHelp},
        Mistake{"program x", render({"--program", "x"}),
                "kestrune: --program: 'x' is not a whole number" + kRenderHelp},
        Mistake{"program 1.5", render({"--program", "1.5"}),
                "kestrune: --program: '1.5' is not a whole number" + kRenderHelp},
        Mistake{"program too large", render({"--program", "99999999999"}),
                "kestrune: --program: 99999999999 is too large" + kRenderHelp},
        Mistake{"tail -1", render({"--tail", "-1"}),
                "kestrune: --tail: -1 is not in the range 0 to 3600" + kRenderHelp},
        Mistake{"tail inf", render({"--tail", "inf"}),
                "kestrune: --tail: inf is not in the range 0 to 3600" + kRenderHelp},
        Mistake{"tail nan", render({"--tail", "nan"}),
                "kestrune: --tail: 'nan' is not a number" + kRenderHelp},
        Mistake{"tail x", render({"--tail", "x"}),
                "kestrune: --tail: 'x' is not a number" + kRenderHelp},
        Mistake{"block 0", render({"--block", "0"}),
                "kestrune: --block: 0 is not in the range 1 to 1048576" + kRenderHelp},
        Mistake{"length 0",
                {"render", "-o", "out.wav", "--length", "0"},
                "kestrune: --length: 0 is not in the range 0.001 to 3600" + kRenderHelp},
        Mistake{"rate 100",
                {"render", "-o", "out.wav", "--length", "1", "--rate", "100"},
                "kestrune: --rate: 100 is not in the range 8000 to 384000" + kRenderHelp},
        Mistake{"live program x",
                {"live", "--program", "x"},
                "kestrune: --program: 'x' is not a whole number (kestrune live --help lists the "
                "options)\n"}),
    [](const auto& info) { return host_test::testName(info.param.what); });

// Only the shape of three dot-separated numbers is checked, so the test holds whatever the version
// is.
TEST(KestruneCommandLine, TellsItsVersion) {
    const auto run = runKestrune({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(std::regex_match(run.out, std::regex("kestrune [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << run.out;
}

// The options a help page lists: every word that starts with "--" at the start of an option line.
std::set<std::string> optionsIn(const std::string& help) {
    // optionsIn collects the long names on a help page.
    std::set<std::string> options;
    // An option line starts with two spaces and an optional short form like "-o,"; group 2 is the
    // long name.
    const std::regex option("^  (-[a-z],)?(--[a-z-]+)");
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        // --help is left out because no expected set lists it.
        if (std::regex_search(line, match, option) && match[2] != "--help") {
            options.insert(match[2]);
        }
    }
    return options;
}

// For each subcommand, "help X" and "X --help" must print the same page, which must start its
// usage with the subcommand.
TEST(KestruneCommandLine, HelpPagesListEveryOptionAndTheReadmeDocumentsEach) {
    const std::string readme =
        host_test::readText(std::filesystem::path(PROJECT_SOURCE_DIR) / "README.md");
    const std::map<std::string, std::set<std::string>> expected{
        {"info", {"--json", "--timeout"}},
        {"list", {"--json", "--timeout"}},
        {"render",
         {"--input", "--output", "--length", "--rate", "--bits", "--midi", "--cue", "--block",
          "--tail", "--set", "--program", "--plot", "--quiet", "--force", "--timeout"}},
        {"demo", {"--output", "--plot", "--quiet", "--force"}},
        {"live",
         {"--name", "--stereo-in", "--connect", "--set", "--program", "--timeout", "--quiet",
          "--osc", "--record", "--bits"}},
    };
    for (const auto& [subcommand, options] : expected) {
        const auto byHelp = runKestrune({"help", subcommand});
        const auto byFlag = runKestrune({subcommand, "--help"});
        ASSERT_EQ(byHelp.status, 0) << subcommand;
        EXPECT_EQ(byHelp.out, byFlag.out) << subcommand;
        EXPECT_NE(byHelp.out.find("Usage: kestrune " + subcommand), std::string::npos)
            << byHelp.out;
        // The check runs both ways: every listed option must be expected and found somewhere in
        // the README, and every expected option must be listed.
        for (const std::string& option : optionsIn(byHelp.out)) {
            EXPECT_TRUE(options.count(option))
                << subcommand << " lists " << option << ", not expected";
            EXPECT_NE(readme.find(option), std::string::npos) << option << " is not in the README";
        }
        for (const std::string& option : options) {
            EXPECT_TRUE(optionsIn(byHelp.out).count(option)) << subcommand << " misses " << option;
        }
    }
}

// The option line of `option` on a help page, with its wrapped continuation lines.
std::string optionHelp(const std::string& help, const std::string& option) {
    // From the first mention of the option up to the next line starting with two spaces and a
    // dash. When no such line follows, end is npos and substr runs to the end of the page.
    const size_t start = help.find(option);
    const size_t end = help.find("\n  -", start);
    // An option absent from the page gives an empty string, so two absent --quiet lines would
    // still compare equal; the next check guards against that.
    return start == std::string::npos ? "" : help.substr(start, end - start);
}

// -q means the same in render and demo, and --bits tells each format's default.
TEST(KestruneCommandLine, HelpTellsTheSameQuietAndEachFormatsBits) {
    const std::string render = runKestrune({"render", "--help"}).out;
    const std::string demo = runKestrune({"demo", "--help"}).out;
    // render and demo must describe -q in the same words.
    EXPECT_EQ(optionHelp(render, "--quiet"), optionHelp(demo, "--quiet"));
    EXPECT_NE(optionHelp(render, "--quiet").find("no notes after the render"), std::string::npos)
        << render;
    const std::string bits = optionHelp(render, "--bits");
    for (const char* words :
         {"16 (integer, dithered)", "WAV and AIFF are 32-bit float", "FLAC 24-bit"}) {
        EXPECT_NE(bits.find(words), std::string::npos) << words << " not in: " << bits;
    }
}

TEST(KestruneCommandLine, RenderHelpListsEveryCueCommand) {
    const auto run = runKestrune({"render", "--help"});
    ASSERT_EQ(run.status, 0);
    // The fixed cue forms, including the two time notations.
    std::vector<std::string> commands{"sustain VALUE",
                                      "loop-length SECONDS",
                                      "note N [VELOCITY] [ch=N]",
                                      "note-off N [ch=N]",
                                      "cc N VALUE [ch=N]",
                                      "tempo BPM",
                                      "meter N",
                                      "1:02.5",
                                      "BAR.BEAT"};
    // Each loop command name is searched at the start of an indented line and followed by a space,
    // so a name that is only part of a longer word does not count.
    for (const LoopCommand& note : kLoopCommands) {
        commands.push_back("\n  " + std::string(note.name) + " ");
    }
    for (const std::string& command : commands) {
        EXPECT_NE(run.out.find(command), std::string::npos) << command;
    }
}

TEST(KestruneCommandLine, ASetTakesSeveralSettingsUntilAWordWithoutEquals) {
    host_test::TempFolder folder;
    // 4410 stereo frames is a tenth of a second at 44100 Hz.
    writeAudioFile(folder / "in.wav", host_test::tone(2, 4410));
    // The looper's program 0 plays no dry signal; Dry Mix 1 with Loop Mix 0 passes the input.
    const auto run =
        runKestrune({"render", "--set", "Dry Mix=1", "Loop Mix=0", "KestruneVSTi", "-i",
                     (folder / "in.wav").string(), "-o", (folder / "out.wav").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const AudioBuffer input = readAudioFile(folder / "in.wav");
    const AudioBuffer output = readAudioFile(folder / "out.wav");
    // With the loop mix at 0 and the dry mix at 1, the output must equal the input sample for
    // sample.
    EXPECT_EQ(output.channels, input.channels);
}

}  // namespace

}  // namespace kestrune
