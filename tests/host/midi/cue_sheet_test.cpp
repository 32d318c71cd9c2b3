/*
 * Tests the cue-sheet reader, which turns lines of text into timed MIDI messages. parseCueSheet
 * takes the sheet text and a source name that it puts in error messages. Each table case either
 * checks the single message a line yields or checks the HostError text that a bad line throws.
 * Times are plain seconds or minutes:seconds until a tempo line appears; after that, times such as
 * 3.2 are read as BAR.BEAT under the current meter. loadCueSheet sits in front of the parser and
 * decides whether its argument is a file to read or inline text with ';' between lines.
 */
#include "host/midi/cue_sheet.h"

#include <gtest/gtest.h>

#include "host/common/host_error.h"
#include "tests/host/support/host_test_support.h"

namespace kestrune {

namespace {

// One accepted input, possibly several lines joined by '\n' where only the last yields a message,
// with the seconds and message it must produce.
struct GoodLine {
    const char* line;
    double seconds;
    MidiMessage message;
};

// gtest prints a failing parameter through this overload, so a failing case is shown as its cue
// text.
void PrintTo(const GoodLine& line, std::ostream* out) { *out << line.line; }

class CueSheetLine : public testing::TestWithParam<GoodLine> {};

TEST_P(CueSheetLine, GivesItsMessageAtItsTime) {
    // The whole parameter text is parsed, so tempo and meter lines in it take effect, and they
    // must add no message of their own.
    const auto messages = parseCueSheet(GetParam().line, "cues.txt");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_DOUBLE_EQ(messages[0].seconds, GetParam().seconds);
    EXPECT_EQ(messages[0].message, GetParam().message);
}

// A "ch=N" suffix puts N-1 in the status byte's low four bits: ch=2 gives 0x91 and ch=16 gives
// 0x9F. Minutes:seconds adds 60 per minute, so "1:02.5" is 62.5 and "10:5" is 605. Under tempo 120
// with the default four beats a bar, "3.2" is (3-1)*4+(2-1) = 9 beats of 0.5 s, which is 4.5 s.
// Under tempo 90, "2.1" is 4 beats of 2/3 s. With meter 3, "3.1" is 6 beats, or 3.0 s, in either
// order of the two lines. A time written before the tempo line stays in seconds.
INSTANTIATE_TEST_SUITE_P(
    EveryCommand, CueSheetLine,
    testing::Values(GoodLine{"0 clear", 0.0, {{0x90, 36, 100}}},
                    GoodLine{"0.5 reverse", 0.5, {{0x90, 48, 100}}},
                    GoodLine{"1 half-speed", 1.0, {{0x90, 55, 100}}},
                    GoodLine{"2.5 record", 2.5, {{0x90, 67, 100}}},
                    GoodLine{"3 recall-marker", 3.0, {{0x90, 72, 100}}},
                    GoodLine{"3 set-marker", 3.0, {{0x90, 75, 100}}},
                    GoodLine{"4 fold", 4.0, {{0x90, 82, 100}}},
                    GoodLine{"4 double", 4.0, {{0x90, 84, 100}}},
                    GoodLine{"4 mirror", 4.0, {{0x90, 87, 100}}},
                    GoodLine{"4 add-reverse", 4.0, {{0x90, 91, 100}}},
                    GoodLine{"1 sustain 127", 1.0, {{0xB0, 64, 127}}},
                    GoodLine{"1 sustain 0", 1.0, {{0xB0, 64, 0}}},
                    GoodLine{"7 loop-length 2", 7.0, {{0xB0, 127, 2}}},
                    GoodLine{"1.25 note 60", 1.25, {{0x90, 60, 100}}},
                    GoodLine{"1.25 note 60 7", 1.25, {{0x90, 60, 7}}},
                    GoodLine{"2 note-off 60", 2.0, {{0x80, 60, 0}}},
                    GoodLine{"4 cc 7 90", 4.0, {{0xB0, 7, 90}}},
                    GoodLine{"  \t9   record   # with a comment\r", 9.0, {{0x90, 67, 100}}},
                    GoodLine{"\xEF\xBB\xBF"
                             "1 record",
                             1.0,
                             {{0x90, 67, 100}}},  // a byte-order mark
                    GoodLine{"1 loop-length 8", 1.0, {{0xB0, 127, 8}}},
                    GoodLine{"1:02.5 record", 62.5, {{0x90, 67, 100}}},
                    GoodLine{"0:00 record", 0.0, {{0x90, 67, 100}}},
                    GoodLine{"10:5 record", 605.0, {{0x90, 67, 100}}},
                    GoodLine{"1 note 60 ch=2", 1.0, {{0x91, 60, 100}}},
                    GoodLine{"1 note 60 7 ch=16", 1.0, {{0x9F, 60, 7}}},
                    GoodLine{"1 note-off 60 ch=3", 1.0, {{0x82, 60, 0}}},
                    GoodLine{"1 cc 7 90 ch=1", 1.0, {{0xB0, 7, 90}}},
                    // Bar 1 beat 1 is time 0; at 120 beats a minute a beat lasts 0.5 s.
                    GoodLine{"tempo 120\n1.1 record", 0.0, {{0x90, 67, 100}}},
                    GoodLine{"tempo 120\n3.2 record", 4.5, {{0x90, 67, 100}}},
                    GoodLine{"tempo 90\n2.1 record", 8.0 / 3.0, {{0x90, 67, 100}}},
                    GoodLine{"tempo 120\nmeter 3\n3.1 record", 3.0, {{0x90, 67, 100}}},
                    GoodLine{"meter 3\ntempo 120\n3.1 record", 3.0, {{0x90, 67, 100}}},
                    GoodLine{"tempo 120\n0:01.25 record", 1.25, {{0x90, 67, 100}}},
                    GoodLine{"2.5 record\ntempo 120", 2.5, {{0x90, 67, 100}}},
                    // Far past any render, and no overflow on the way (found by fuzzing).
                    GoodLine{"tempo 60\n3000000000000000000.1 record", 1.2e19, {{0x90, 67, 100}}}));

// One rejected line, and a fragment that its error message must contain.
struct BadLine {
    const char* line;
    const char* problem;
};

void PrintTo(const BadLine& line, std::ostream* out) { *out << line.line; }

class CueSheetError : public testing::TestWithParam<BadLine> {};

// The bad line comes third, after a comment and a good line, so its number is 3.
TEST_P(CueSheetError, NamesTheSourceTheLineAndTheProblem) {
    const std::string text = std::string("# cues\n1 record\n") + GetParam().line + "\n4 record\n";
    try {
        parseCueSheet(text, "cues.txt");
        // Reached only when nothing is thrown; an exception other than HostError escapes the catch
        // and also fails the test.
        FAIL() << "accepted: " << GetParam().line;
    } catch (const HostError& error) {
        const std::string message = error.what();
        // rfind from position 0 only matches at the very start, so this holds just when the
        // message begins with the source name and line prefix.
        EXPECT_EQ(message.rfind("cues.txt: line 3: ", 0), 0u) << message;
        EXPECT_NE(message.find(GetParam().problem), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Mistakes, CueSheetError,
    testing::Values(
        BadLine{"2 recrod", "unknown command 'recrod'"}, BadLine{"x record", "'x' is not a time"},
        BadLine{"-1 record", "'-1' is not a time"}, BadLine{"nan record", "'nan' is not a time"},
        BadLine{"2s record", "'2s' is not a time"}, BadLine{"2", "needs a command"},
        BadLine{"2 record now", "takes no value"}, BadLine{"2 sustain", "needs a pedal value"},
        BadLine{"2 sustain 128", "'128' is not a pedal value"},
        BadLine{"2 loop-length -1", "'-1' is not a length"},
        BadLine{"2 loop-length 20", "'20' is not a length in whole seconds (1 to 8)"},
        BadLine{"2 loop-length 0", "'0' is not a length in whole seconds (1 to 8)"},
        BadLine{"1:60 record", "'1:60' is not minutes and seconds"},
        BadLine{"1: record", "'1:' is not minutes and seconds"},
        BadLine{"-1:00 record", "'-1:00' is not minutes and seconds"},
        BadLine{"1e3 record", "'1e3' is not a time in seconds"},
        BadLine{"2 note 60 ch=17", "'ch=17' is not a MIDI channel (ch=1 to ch=16)"},
        BadLine{"2 note 60 ch=0", "'ch=0' is not a MIDI channel"},
        BadLine{"2 note 60 ch=x", "'ch=x' is not a MIDI channel"},
        BadLine{"2 record ch=2", "'record' takes no value, got 'ch=2'"},
        BadLine{"2 cc 7 ch=2", "'cc' needs a controller value (0 to 127)"},
        BadLine{"3.2 record ch=2", "'record' takes no value"},
        BadLine{"2 \x1b[2Jrecord", "unknown command '\\x1B[2Jrecord'"},
        BadLine{"\x01\x02 record", "'\\x01\\x02' is not a time"},
        BadLine{"2 note", "needs a note number"}, BadLine{"2 note 60 100 1", "takes 2 value(s)"},
        BadLine{"2 note 200", "'200' is not a note number"},
        BadLine{"2 cc 7", "needs a controller value"},
        BadLine{"2 cc 7 1.5", "'1.5' is not a controller value"}));

// A whole sheet with its full expected message after the source prefix, for errors that depend on
// earlier lines.
struct BadSheet {
    const char* text;
    const char* message;  // after "cues.txt: "
};

void PrintTo(const BadSheet& sheet, std::ostream* out) { *out << sheet.text; }

class CueSheetTimingError : public testing::TestWithParam<BadSheet> {};

TEST_P(CueSheetTimingError, NamesTheLineAndTheProblem) {
    try {
        parseCueSheet(GetParam().text, "cues.txt");
        FAIL() << "accepted";
    } catch (const HostError& error) {
        // Compared whole, not by fragment, so both the line number and the wording must match
        // exactly.
        EXPECT_EQ(std::string(error.what()), std::string("cues.txt: ") + GetParam().message);
    }
}

// After a tempo line, a bare "2" or a three-part "1.2.5" is no longer a time. Bars start at 1 and
// beats run from 1 to the meter (4 by default, 3 after "meter 3"), so "0.1", "2.5" and, under
// meter 3, "2.4" fail. A second tempo line fails, and so does a meter line once a bar.beat time
// has been read. Tempo must be 1 to 999, and meter a whole number from 1 to 32.
INSTANTIATE_TEST_SUITE_P(
    Tempo, CueSheetTimingError,
    testing::Values(
        BadSheet{
            "tempo 120\n2 record",
            "line 2: '2' is not a time: after a tempo line, write BAR.BEAT (3.2) or minutes and "
            "seconds (0:02.5)"},
        BadSheet{"tempo 120\n2.5 record",
                 "line 2: '2.5' is not a bar and beat (bars from 1, beats 1 to 4)"},
        BadSheet{"tempo 120\nmeter 3\n2.4 record",
                 "line 3: '2.4' is not a bar and beat (bars from 1, beats 1 to 3)"},
        BadSheet{"tempo 120\n0.1 record",
                 "line 2: '0.1' is not a bar and beat (bars from 1, beats 1 to 4)"},
        BadSheet{"tempo 120\n1.2.5 record",
                 "line 2: '1.2.5' is not a time: after a tempo line, write "
                 "BAR.BEAT (3.2) or minutes and seconds (0:02.5)"},
        BadSheet{"tempo 120\ntempo 90",
                 "line 2: a second tempo line (the tempo was set on line 1)"},
        BadSheet{"tempo 120\n1.1 record\nmeter 3",
                 "line 3: the meter must come before the first bar.beat time"},
        BadSheet{"tempo 0", "line 1: '0' is not a tempo in beats a minute (1 to 999)"},
        BadSheet{"tempo fast", "line 1: 'fast' is not a tempo in beats a minute (1 to 999)"},
        BadSheet{"tempo", "line 1: 'tempo' needs a value"},
        BadSheet{"tempo 120 4", "line 1: 'tempo' takes 1 value(s), got '4'"},
        BadSheet{"meter 0", "line 1: '0' is not a number of beats to the bar (1 to 32)"},
        BadSheet{"meter 2.5", "line 1: '2.5' is not a number of beats to the bar (1 to 32)"}));

// The parser keeps file order rather than time order: the 3 s cue stays ahead of the 1 s cue, and
// blank and comment lines add nothing.
TEST(CueSheet, KeepsTheOrderOfItsLinesAndSkipsBlanksAndComments) {
    const auto messages = parseCueSheet("# intro\n\n3 record\n1 reverse # early\n\n", "cues.txt");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_DOUBLE_EQ(messages[0].seconds, 3.0);
    EXPECT_DOUBLE_EQ(messages[1].seconds, 1.0);
}

TEST(CueSheet, ReadsAFileByName) {
    host_test::TempFolder folder;
    host_test::writeText(folder / "cues.txt", "1 record\n2 record\n");
    EXPECT_EQ(loadCueSheet((folder / "cues.txt").string()).size(), 2u);
    // A file wins over text: a file named like a cue line is read.
    host_test::writeText(folder / "0 record", "3 clear\n");
    const auto fromFile = loadCueSheet((folder / "0 record").string());
    ASSERT_EQ(fromFile.size(), 1u);
    EXPECT_EQ(fromFile[0].message, MidiMessage::noteOn(36, 100));
}

TEST(CueSheet, TakesInlineTextWithSemicolonsBetweenLines) {
    // Lines are split at ';' with or without spaces. In "tempo 120; 2.1 record", bar 2 beat 1 is 4
    // beats of 0.5 s, which is 2.0 s.
    const auto messages = loadCueSheet("1 record; 2 clear;3 sustain 127");
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[2].message, MidiMessage::controller(64, 127));
    EXPECT_EQ(loadCueSheet("tempo 120; 2.1 record")[0].seconds, 2.0);
}

// Text and file names told apart: a file when one of that name exists; cue text when it starts
// with a digit or holds a blank or ';'; else a missing file.
TEST(CueSheet, TellsTextFromFileNamesInItsMessages) {
    host_test::TempFolder folder;
    // The explicit length of 20 keeps the embedded zero bytes that would otherwise end the
    // literal, so the file really holds a NUL.
    host_test::writeText(folder / "binary.cue",
                         std::string("RIFF\x24\x10\0\0WAVEfmt \x10\0\0\0", 20));
    // Inline text is reported under the name "cue text". "" and " ; " hold no lines and get the
    // --cue usage message. "0" starts with a digit, so it is treated as text and fails for lacking
    // a command. A path with no leading digit, blank or ';' and no file behind it is a missing
    // file, and control bytes in such a name are escaped.
    const struct {
        std::string given;
        std::string message;
    } cases[] = {
        {"1 record; 2 bogus", "cue text: line 2: unknown command 'bogus'"},
        {"", "--cue: no cue sheet given: name a file, or give cue lines such as \"0 record; 2 "
             "record\""},
        {" ; ", "--cue: no cue sheet given: name a file, or give cue lines such as \"0 record; 2 "
                "record\""},
        {"0", "cue text: line 1: a time needs a command after it, such as '0 record'"},
        {"/nonexistent/cues.txt",
         "/nonexistent/cues.txt: no such cue sheet file (cue lines on the command line are TIME "
         "COMMAND, such as \"0 record; 2 record\")"},
        {"cues\x1b[2J\x07.txt", "cues\\x1B[2J\\x07.txt: no such cue sheet file"},
        {folder.path().string(), folder.path().string() + ": not a cue sheet file (a folder)"},
        {(folder / "binary.cue").string(),
         (folder / "binary.cue").string() + ": line 1: a NUL byte: not a cue sheet"},
        {"/proc/self/mem", "/proc/self/mem: cannot read the cue sheet file: Input/output error"},
    };
    for (const auto& c : cases) {
        try {
            loadCueSheet(c.given);
            FAIL() << c.given;
        } catch (const HostError& error) {
            // Only the start of each message is compared, so anything the loader adds after it,
            // such as the system's reason, may vary.
            EXPECT_EQ(std::string(error.what()).substr(0, c.message.size()), c.message);
        }
    }
}

}  // namespace

}  // namespace kestrune
