// Bad input: one message on stderr naming the file and the problem, exit status 2, and nothing in
// the folder written, changed or left behind.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/host/cli/cli_test_support.h"

namespace kestrune {

namespace {

// Long enough for the loader to read a whole header and find it is not one.
const std::string kNotALibrary(256, '#');

using host_test::inFolder;
using host_test::runKestrune;

// One row of the parameterized test: a label, the command line, the start of the expected stderr,
// and optionally a file to pipe in. Every "@" in these strings becomes the test's temporary folder
// before use.
struct ErrorCase {
    const char* what;
    std::vector<std::string> arguments;  // "@" stands for the test's folder
    std::string message;                 // stderr after "kestrune: ", "@" again the folder
    // An empty pipedIn means the arguments run directly. Any other value sends that file through
    // cat into kestrune's standard input (see pipedInto).
    std::string pipedIn = {};            // a file piped into standard input ("@" the folder)
};

// Lets gtest show a case by its label in test output instead of dumping the struct's bytes.
void PrintTo(const ErrorCase& error, std::ostream* out) { *out << error.what; }

// The plug-in path goes into arguments and expected messages as it is, rather than being written
// with "@".
const std::string kProbe = host_test::testPlugin("EventProbe");
const std::string kRender = "render";

// Each test gets a fresh TempFolder, which SetUp fills with the same set of good, bad and looping
// files. Any case can name any of them, and the final checks can compare the whole folder before
// and after.
class KestruneError : public testing::TestWithParam<ErrorCase> {
protected:
    // Every file here exists before the command runs, even ones a case never touches, because the
    // test snapshots the whole folder and expects it unchanged.
    void SetUp() override {
        // in.wav is the readable input most cases share. It is also the source that
        // writeWithoutRate copies and edits.
        writeAudioFile(folder / "in.wav", host_test::tone(1, 4410));
        // keep.wav is the output most cases name. It holds text, not audio, so finding that exact
        // text afterwards shows the failed run neither replaced nor truncated it.
        host_test::writeText(folder / "keep.wav", "an earlier take, not to be lost");
        host_test::writeText(folder / "notes.txt", "words, not sound\n");
        // Begins with the MIDI header id and then has only ordinary text, so a reader stops inside
        // the header.
        host_test::writeText(folder / "bad.mid", "MThd but nothing more");
        // A track cut off before its end-of-track event.
        std::ofstream(folder / "cut.mid", std::ios::binary)
            << std::string("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\x90\x24\x64", 26);
        host_test::writeText(folder / "cues.txt", "# cues\n1 record\n2 recrod\n");
        // The command word begins with an escape byte. The matching case expects it written out as
        // \x1B in the message rather than sent raw.
        host_test::writeText(folder / "escape.txt", "1 \x1b[2Jrecord\n");
        // The 43 bytes that stopped the program in libsmf: a 0xFE status byte in the track.
        host_test::writeText(folder / "fe.mid",
                             std::string("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\x15\x90\x43"
                                         "\xfe\x64\x60\xac\x01\0\0\0\0\0\0\0\x4f\xbd"
                                         "\0\xff\x2f\0\0",
                                         43));
        // A .so made of 256 '#' bytes: the dynamic loader rejects it, and the expected message
        // carries the loader's own "invalid ELF header" reason after the program's.
        host_test::writeText(folder / "Text.so", kNotALibrary);
        writeBrokenFlac(folder / "broken.flac");
        // in.flac is the file the FLAC-from-a-pipe case sends through cat.
        writeAudioFile(folder / "in.flac", host_test::tone(1, 4410));
        // norate.wav is derived from in.wav, so it must come after the line that writes in.wav.
        writeWithoutRate(folder / "norate.wav");
        // create_symlink does not need its target to exist, so loop-a can point at loop-b before
        // loop-b is made. The two point at each other, and self.png points at itself, so resolving
        // any of them fails with too many levels of symbolic links.
        std::filesystem::create_symlink("loop-b.wav", folder / "loop-a.wav");
        std::filesystem::create_symlink("loop-a.wav", folder / "loop-b.wav");
        std::filesystem::create_symlink("self.png", folder / "self.png");
    }

    // in.wav with 0 in its fmt chunk's sample rate.
    void writeWithoutRate(const std::filesystem::path& path) {
        // Reads the finished in.wav, so SetUp must already have written it.
        std::string bytes = host_test::readText(folder / "in.wav");
        const size_t format = bytes.find("fmt ");
        // Without a "fmt " chunk the helper returns here and norate.wav is not written.
        ASSERT_NE(format, std::string::npos);
        // In the fmt chunk, four bytes of id, four of size, two of format tag and two of channel
        // count come first, so the 32-bit sample rate starts 12 bytes after "fmt ". For example,
        // with "fmt " at byte 12, bytes 24 to 27 become zero.
        bytes.replace(format + 12, 4, std::string(4, '\0'));
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Sound for its first half, then bytes the decoder loses its way in: found only while the
    // render is already streaming it through the plug-in.
    static void writeBrokenFlac(const std::filesystem::path& path) {
        // Three seconds of tone make the file long enough that its first half decodes cleanly
        // before the damage.
        writeAudioFile(path, host_test::tone(1, 3 * 44100));
        std::string bytes = host_test::readText(path);
        // Overwrites one eighth of the file, starting at its middle, with a repeated byte. For a
        // file of 80000 bytes, bytes 40000 to 49999 change, and the header and first half are left
        // intact.
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2),
                  bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2 + bytes.size() / 8),
                  '\x55');
        // Written back over the same path, replacing the good FLAC from the first line.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // `cat FILE | kestrune ARGUMENTS...`: standard input a pipe, which cannot seek.
    static host_test::ProgramRun pipedInto(const std::string& file,
                                           const std::vector<std::string>& arguments) {
        // In the shell script, "sh" fills $0 and the file becomes $1, which is shifted off, so
        // "$@" is the kestrune binary followed by the arguments. The quoting keeps each argument
        // whole, spaces included.
        std::vector<std::string> all{"-c", "input=$1; shift; cat \"$input\" | \"$@\"", "sh", file,
                                     KESTRUNE_BINARY};
        all.insert(all.end(), arguments.begin(), arguments.end());
        // sh reports a pipeline's status as that of its last command, so the status here is
        // kestrune's, not cat's.
        return host_test::runProgram("/bin/sh", all);
    }

    // Constructed with the fixture, before SetUp, so each case works in a folder of its own.
    host_test::TempFolder folder;
};

TEST_P(KestruneError, SaysWhatIsWrongWithWhichFileAndKeepsEveryFile) {
    // Names in the folder before the run. The later comparison shows no file was created or
    // removed, temporary ones included.
    const auto before = host_test::filesIn(folder.path());
    // in.wav's bytes before the run. They are compared at the end, so a case that aims its output
    // at the input proves the input survived.
    const std::string inBefore = host_test::readText(folder / "in.wav");
    std::vector<std::string> arguments;
    for (const std::string& argument : GetParam().arguments) {
        // Expands "@" in each argument to the folder path. Arguments with no "@", such as plug-in
        // names or "-", pass through unchanged.
        arguments.push_back(inFolder(argument, folder.path()));
    }
    // An empty pipedIn runs kestrune directly. Otherwise the expanded file goes through cat into
    // its standard input.
    const auto run = GetParam().pipedIn.empty()
                         ? runKestrune(arguments)
                         : pipedInto(inFolder(GetParam().pipedIn, folder.path()), arguments);
    // Every bad input must end with status 2. stderr is printed on failure to show what the
    // program said.
    EXPECT_EQ(run.status, 2) << run.err;
    const std::string expected = inFolder(GetParam().message, folder.path());
    // rfind starting at 0 can match only at the beginning, so this is a prefix test. A case's
    // message may stop early, as "--tail: " or "not an audio file that can be read (" do, leaving
    // the rest to vary.
    EXPECT_EQ(run.err.rfind("kestrune: " + expected, 0), 0u) << run.err;
    // Exactly one newline in stderr: the single message and no second line of detail or trace.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // Nothing on standard output, so neither progress nor a partial result is printed on failure.
    EXPECT_EQ(run.out, "");
    // No file added or removed, including a temporary file a writer might leave behind.
    EXPECT_EQ(host_test::filesIn(folder.path()), before);
    // keep.wav still holds its text byte for byte.
    EXPECT_EQ(host_test::readText(folder / "keep.wav"), "an earlier take, not to be lost");
    EXPECT_EQ(host_test::readText(folder / "in.wav"), inBefore);
}

// Test names come from each case's label through host_test::testName. The cases fail at different
// stages: argument checks such as "--block 0" or no subcommand, file checks before any audio such
// as output over input or link loops, and broken.flac only after rendering starts. /dev/full lies
// outside the folder, so the folder comparison still holds there.
INSTANTIATE_TEST_SUITE_P(
    BadInput, KestruneError,
    testing::Values(
        ErrorCase{"missing input",
                  {kRender, "-i", "@/missing.wav", "-o", "@/keep.wav"},
                  "@/missing.wav: no such audio file"},
        ErrorCase{"input not audio",
                  {kRender, "-i", "@/notes.txt", "-o", "@/keep.wav"},
                  "@/notes.txt: not an audio file that can be read ("},
        ErrorCase{"input that goes bad midway",
                  {kRender, "-i", "@/broken.flac", "-o", "@/keep.wav"},
                  "@/broken.flac: cannot read audio: "},
        ErrorCase{"FLAC from a pipe",
                  {kRender, "-i", "-", "-o", "@/keep.wav"},
                  "-: FLAC cannot be read from a pipe: pipe WAV instead (sox in.flac -t wav -) or "
                  "give the file itself (-i in.flac)",
                  "@/in.flac"},
        ErrorCase{"WAV without a sample rate",
                  {kRender, "-i", "@/norate.wav", "-o", "@/keep.wav"},
                  "@/norate.wav: no sample rate: the WAV header gives 0 Hz"},
        ErrorCase{"corrupt MIDI file",
                  {kRender, "-i", "@/in.wav", "-o", "@/keep.wav", "--midi", "@/bad.mid"},
                  "@/bad.mid: not a readable Standard MIDI File"},
        ErrorCase{"MIDI track cut short",
                  {kRender, "-i", "@/in.wav", "-o", "@/keep.wav", "--midi", "@/cut.mid"},
                  "@/cut.mid: not a readable Standard MIDI File (track 1, byte 26: a track ends "
                  "without its end-of-track event)"},
        ErrorCase{
            "MIDI file that asserted in libsmf",
            {kRender, "-i", "@/in.wav", "-o", "@/keep.wav", "--midi", "@/fe.mid"},
            "@/fe.mid: not a readable Standard MIDI File (track 1, byte 24: status byte 0xFE, "
            "which a MIDI file cannot hold)"},
        ErrorCase{"a WAV file as the MIDI file",
                  {kRender, "-i", "@/in.wav", "-o", "@/keep.wav", "--midi", "@/in.wav"},
                  "@/in.wav: not a MIDI file (it does not start with a MIDI file header)"},
        ErrorCase{"a WAV file as the cue sheet",
                  {kRender, "-i", "@/in.wav", "-o", "@/keep.wav", "--cue", "@/in.wav"},
                  "@/in.wav: line 1: a NUL byte: not a cue sheet, which is text"},
        ErrorCase{"a cue sheet with a terminal's control codes",
                  {kRender, "-i", "@/in.wav", "-o", "@/keep.wav", "--cue", "@/escape.txt"},
                  "@/escape.txt: line 1: unknown command '\\x1B[2Jrecord'"},
        ErrorCase{"empty --cue",
                  {kRender, "-i", "@/in.wav", "-o", "@/keep.wav", "--cue", ""},
                  "--cue: no cue sheet given: name a file, or give cue lines such as \"0 record; 2 "
                  "record\""},
        ErrorCase{"--cue with a time only",
                  {kRender, "-i", "@/in.wav", "-o", "@/keep.wav", "--cue", "0"},
                  "cue text: line 1: a time needs a command after it, such as '0 record'"},
        ErrorCase{
            "--cue naming a missing file",
            {kRender, "-i", "@/in.wav", "-o", "@/keep.wav", "--cue", "@/none.txt"},
            "@/none.txt: no such cue sheet file (cue lines on the command line are TIME COMMAND, "
            "such as \"0 record; 2 record\")"},
        ErrorCase{"loop length out of range",
                  {kRender, "-i", "@/in.wav", "-o", "@/keep.wav", "--cue", "0 loop-length 20"},
                  "cue text: line 1: '20' is not a length in whole seconds (1 to 8)"},
        ErrorCase{"loop length not whole",
                  {kRender, "-i", "@/in.wav", "-o", "@/keep.wav", "--cue", "0 loop-length 1.5"},
                  "cue text: line 1: '1.5' is not a length in whole seconds (1 to 8)"},
        ErrorCase{"missing MIDI file",
                  {kRender, "-i", "@/in.wav", "-o", "@/keep.wav", "--midi", "@/none.mid"},
                  "@/none.mid: no such MIDI file"},
        ErrorCase{"unknown cue command",
                  {kRender, "-i", "@/in.wav", "-o", "@/keep.wav", "--cue", "@/cues.txt"},
                  "@/cues.txt: line 3: unknown command 'recrod'"},
        ErrorCase{"unknown inline cue command",
                  {kRender, "-i", "@/in.wav", "-o", "@/keep.wav", "--cue", "1 record; 2 nope"},
                  "cue text: line 2: unknown command 'nope'"},
        ErrorCase{"plug-in that will not load",
                  {kRender, "@/Text.so", "-i", "@/in.wav", "-o", "@/keep.wav"},
                  "@/Text.so: the plug-in cannot be loaded: @/Text.so: invalid ELF header"},
        ErrorCase{
            "wrong magic",
            {kRender, host_test::testPlugin("BadMagic"), "-i", "@/in.wav", "-o", "@/keep.wav"},
            host_test::testPlugin("BadMagic") +
                ": not a VST 2 plug-in record (magic 0x4e6f7065, expected 'VstP')"},
        ErrorCase{"wrong magic, info",
                  {"info", host_test::testPlugin("BadMagic")},
                  host_test::testPlugin("BadMagic") + ": not a VST 2 plug-in record"},
        ErrorCase{"no entry point",
                  {"info", host_test::testPlugin("NoEntry")},
                  host_test::testPlugin("NoEntry") +
                      ": not a VST 2 plug-in: it exports neither VSTPluginMain nor main"},
        ErrorCase{"unknown plug-in name",
                  {"info", "NoSuchPlugin"},
                  "NoSuchPlugin: no such plug-in (looked in "},
        ErrorCase{"unknown parameter",
                  {kRender, kProbe, "-i", "@/in.wav", "-o", "@/keep.wav", "--set", "Volume=0.5"},
                  kProbe + ": no parameter named 'Volume' (it has: Gain, Tone)"},
        ErrorCase{"malformed --set",
                  {kRender, kProbe, "-i", "@/in.wav", "-o", "@/keep.wav", "--set", "Volume"},
                  "--set: 'Volume' is not NAME=VALUE"},
        ErrorCase{"program out of range",
                  {kRender, kProbe, "-i", "@/in.wav", "-o", "@/keep.wav", "--program", "5"},
                  kProbe + ": no program 5 (it has 0, from 0)"},
        ErrorCase{"output is the input",
                  {kRender, "-i", "@/in.wav", "-o", "@/in.wav"},
                  "@/in.wav: the output would overwrite the input; choose another output file"},
        ErrorCase{"output is the input by another name",
                  {kRender, "-i", "@/in.wav", "-o", "@/./in.wav"},
                  "@/./in.wav: the output would overwrite the input"},
        ErrorCase{"plot over the input",
                  {kRender, "-i", "@/in.wav", "-o", "@/new.wav", "--plot", "@/in.wav"},
                  "@/in.wav: the plot would overwrite the input or the output"},
        ErrorCase{"unknown output format",
                  {kRender, "-i", "@/in.wav", "-o", "@/out.mp3"},
                  "@/out.mp3: unknown output format '.mp3' (use .wav, .aif, .aiff, .flac, .ogg or "
                  ".opus)"},
        ErrorCase{"output over the MIDI file",
                  {kRender, "-i", "@/in.wav", "-o", "@/cut.mid", "--midi", "@/cut.mid"},
                  "@/cut.mid: the output would overwrite the input"},
        ErrorCase{"plot over the MIDI file",
                  {kRender, "-i", "@/in.wav", "-o", "@/new.wav", "--midi", "@/cut.mid", "--plot",
                   "@/cut.mid"},
                  "@/cut.mid: the plot would overwrite the input or the output"},
        ErrorCase{"plot over the cue sheet",
                  {kRender, "-i", "@/in.wav", "-o", "@/new.wav", "--cue", "@/cues.txt", "--plot",
                   "@/cues.txt"},
                  "@/cues.txt: the plot would overwrite the input or the output"},
        ErrorCase{"plot over the output",
                  {kRender, "-i", "@/in.wav", "-o", "@/keep.wav", "--plot", "@/./keep.wav"},
                  "@/./keep.wav: the plot would overwrite the input or the output"},
        ErrorCase{"plot that is not a PNG",
                  {kRender, "-i", "@/in.wav", "-o", "@/new.wav", "--plot", "@/plot.jpg"},
                  "@/plot.jpg: the plot is a PNG picture: give it a name ending in .png"},
        ErrorCase{"tail over an hour",
                  {kRender, "-i", "@/in.wav", "-o", "@/keep.wav", "--tail", "3601"},
                  "--tail: "},
        ErrorCase{"32-bit FLAC",
                  {kRender, "-i", "@/in.wav", "-o", "@/new.flac", "--bits", "32"},
                  "@/new.flac: FLAC holds 16 or 24 bits, not 32"},
        ErrorCase{"bits for a compressed format",
                  {kRender, "-i", "@/in.wav", "-o", "@/new.ogg", "--bits", "16"},
                  "@/new.ogg: --bits does not apply to a compressed format"},
        ErrorCase{"bits that no format has",
                  {kRender, "-i", "@/in.wav", "-o", "@/new.wav", "--bits", "8"},
                  "--bits: "},
        ErrorCase{"a rate Opus cannot hold",
                  {kRender, "-i", "@/in.wav", "-o", "@/new.opus"},
                  "@/new.opus: Opus holds 8, 12, 16, 24 or 48 kHz, not 44100 Hz: resample the "
                  "input first"},
        ErrorCase{"a demo at a rate Opus cannot hold",
                  {"demo", "-o", "@/demo.opus"},
                  "@/demo.opus: Opus holds 8, 12, 16, 24 or 48 kHz, not 44100 Hz"},
        ErrorCase{"output on a full device",
                  {kRender, "-i", "@/in.wav", "-o", "/dev/full"},
                  "/dev/full: cannot write audio: No space left on device"},
        ErrorCase{"missing output folder",
                  {kRender, "-i", "@/in.wav", "-o", "@/no/out.wav"},
                  "@/no/out.wav: the folder @/no does not exist"},
        ErrorCase{"output that is a loop of links",
                  {kRender, "-i", "@/in.wav", "-o", "@/loop-a.wav"},
                  "@/loop-a.wav: too many levels of symbolic links"},
        ErrorCase{"plot that is a loop of links",
                  {kRender, "-i", "@/in.wav", "-o", "@/new.wav", "--plot", "@/self.png"},
                  "@/self.png: too many levels of symbolic links"},
        ErrorCase{"output in a file taken for a folder",
                  {kRender, "-i", "@/in.wav", "-o", "@/in.wav/x.wav"},
                  "@/in.wav/x.wav: @/in.wav is a file, not a folder"},
        ErrorCase{
            "negative time limit", {"info", "--timeout", "-1"}, "--timeout: -1 is not 0 or more"},
        ErrorCase{"block size 0",
                  {kRender, "-i", "@/in.wav", "-o", "@/keep.wav", "--block", "0"},
                  "--block: 0 is not in the range 1 to 1048576 (kestrune render --help lists "
                  "the options)"},
        ErrorCase{"no subcommand", {}, "a subcommand is required"}),
    [](const auto& info) { return host_test::testName(info.param.what); });

// As root every file can be read: the render runs as nobody, who may not read the MIDI file or the
// cue sheet. The message carries the system's reason.
TEST(KestruneError, AFileThatCannotBeReadIsToldWithTheSystemsReason) {
    host_test::TempFolder folder;
    // Mode 0711: the owner may do anything, while others may only pass through. The unprivileged
    // user can reach a named file but cannot list the folder.
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all |
                                                    std::filesystem::perms::group_exec |
                                                    std::filesystem::perms::others_exec);
    writeAudioFile(folder / "in.wav", host_test::tone(1, 441));
    // Adds read for others to in.wav, so the unprivileged user can read the input and the refusal
    // comes from the file under test.
    std::filesystem::permissions(folder / "in.wav", std::filesystem::perms::others_read,
                                 std::filesystem::perm_options::add);
    // Four bytes are enough here, since the expected message is about opening the file, not
    // reading what is in it.
    host_test::writeText(folder / "secret.mid", "MThd");
    host_test::writeText(folder / "secret.txt", "0 record\n");
    for (const char* name : {"secret.mid", "secret.txt"}) {
        // Mode 0600 on both files: only the owner may read, so any other user is refused.
        std::filesystem::permissions(folder / name, std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::owner_write);
    }
    // Root passes every permission bit, so under root the command is run through setpriv as uid
    // and gid 65534 with supplementary groups cleared.
    const bool root = geteuid() == 0;
    // One row per option under test: the flag, the file in the folder, and the words the expected
    // message uses for that kind of file.
    const struct {
        const char* option;
        const char* file;
        const char* kind;
    } cases[] = {{"--midi", "secret.mid", "MIDI file"}, {"--cue", "secret.txt", "cue sheet file"}};
    for (const auto& c : cases) {
        std::vector<std::string> arguments{"render",
                                           "-i",
                                           (folder / "in.wav").string(),
                                           "-o",
                                           (folder / "out.wav").string(),
                                           c.option,
                                           (folder / c.file).string()};
        if (root) {
            // setpriv takes its own options first, then the program and that program's arguments,
            // so these go in front of "render".
            arguments.insert(arguments.begin(),
                             {"--reuid=65534", "--regid=65534", "--clear-groups", KESTRUNE_BINARY});
        }
        const auto run =
            root ? host_test::runProgram("/usr/bin/setpriv", arguments) : runKestrune(arguments);
        EXPECT_EQ(run.status, 2) << run.err;
        // The whole of stderr is compared, trailing newline included. The message must be exactly
        // one line ending in the system's reason.
        EXPECT_EQ(run.err, "kestrune: " + (folder / c.file).string() + ": cannot open the " +
                               c.kind + ": Permission denied\n");
    }
}

// As cp and sox do, a file the user may not write is not replaced (the folder's permission would
// allow the rename) unless --force says so; the forced render keeps the file's bits. Run as
// nobody when the tests run as root, whom no permission bit stops.
TEST(KestruneError, AWriteProtectedOutputIsReplacedOnlyWhenForced) {
    host_test::TempFolder folder;
    // The folder is open to everyone (0777), so the unprivileged user could create and rename
    // files in it. A refusal must therefore come from the output file's own bits.
    std::filesystem::permissions(folder.path(), std::filesystem::perms::all);
    writeAudioFile(folder / "in.wav", host_test::tone(1, 441));
    std::filesystem::permissions(folder / "in.wav", std::filesystem::perms::others_read,
                                 std::filesystem::perm_options::add);
    const std::string earlier = "an earlier take, write-protected";
    host_test::writeText(folder / "out.wav", earlier);
    // Mode 0444: read for all, write for none, the owner included.
    const auto readOnly = std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                          std::filesystem::perms::others_read;
    std::filesystem::permissions(folder / "out.wav", readOnly);
    // Builds the render command plus any extra options. It runs as the test user, or as uid 65534
    // through setpriv when the tests run as root.
    const auto render = [&](std::vector<std::string> options) {
        std::vector<std::string> arguments{"render", "-i", (folder / "in.wav").string(), "-o",
                                           (folder / "out.wav").string()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        if (geteuid() != 0) {
            return runKestrune(arguments);
        }
        arguments.insert(arguments.begin(),
                         {"--reuid=65534", "--regid=65534", "--clear-groups", KESTRUNE_BINARY});
        return host_test::runProgram("/usr/bin/setpriv", arguments);
    };
    // Without --force the render must be refused.
    const auto refused = render({});
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_EQ(refused.err, "kestrune: " + (folder / "out.wav").string() +
                               ": Permission denied: the file is write-protected (--force "
                               "replaces it)\n");
    // The refused render left the earlier take in place.
    EXPECT_EQ(host_test::readText(folder / "out.wav"), earlier);
    const auto forced = render({"--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    // With --force the render succeeds and the file's content changes.
    EXPECT_NE(host_test::readText(folder / "out.wav"), earlier);
    // The replaced file keeps exactly mode 0444, not the mode a newly written file would get.
    EXPECT_EQ(std::filesystem::status(folder / "out.wav").permissions(), readOnly);
    // Only the two files remain, so neither render left a temporary file behind.
    EXPECT_EQ(host_test::filesIn(folder.path()), (std::set<std::string>{"in.wav", "out.wav"}));
}

// A relative plug-in path with no working folder to start from: a user's mistake to report like
// any other, not a fault of the program's.
TEST(KestruneError, APluginPathRelativeToARemovedFolderIsReported) {
    host_test::TempFolder folder;
    // A subfolder that the shell below will enter and then remove.
    std::filesystem::create_directory(folder / "gone");
    // The shell enters "gone", removes it, then execs kestrune there, so the process starts in a
    // working folder that no longer exists and "./Probe.so" has no folder to resolve against. "sh"
    // fills $0, the folder is $1 and the binary $2.
    const auto run = host_test::runProgram(
        "/bin/sh", {"-c", "cd \"$1\" && rmdir \"$1\" && exec \"$2\" info ./Probe.so", "sh",
                    (folder / "gone").string(), KESTRUNE_BINARY});
    EXPECT_EQ(run.status, 2) << run.err;
    // Prefix test: the system's reason after the last colon is left free to vary.
    EXPECT_EQ(run.err.rfind("kestrune: ./Probe.so: cannot tell where the plug-in file is: ", 0), 0u)
        << run.err;
}

}  // namespace

}  // namespace kestrune
