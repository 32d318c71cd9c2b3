// Where and how `kestrune render` writes: outputs that are not regular files, pipes, sample
// formats, files sox reads without a word, and what it says about the samples it wrote.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include "tests/host/cli/cli_test_support.h"

namespace kestrune {

namespace {

using host_test::runKestrune;

// The rate of every tone these tests write, so kRate frames are one second of audio.
constexpr int32_t kRate = 44100;

// Runs a shell command line with $1, $2, ... set to `arguments` and $K to the built kestrune.
host_test::ProgramRun shell(const std::string& script,
                            const std::vector<std::string>& arguments = {}) {
    // The adjacent literals join into K="<built binary>"; and the word "sh" after the script
    // becomes $0, so the first entry of `arguments` is $1.
    std::vector<std::string> all{"-c", "K=\"" KESTRUNE_BINARY "\"; " + script, "sh"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return host_test::runProgram("/bin/sh", all);
}

// Gives libsndfile's format bits (container | sample type) for the file, or 0 when libsndfile
// cannot open it. No FormatCase expects 0, so an unreadable output fails the comparison.
int sndfileFormatOf(const std::filesystem::path& path) {
    // Zeroed because libsndfile wants the format field 0 when it opens a non-raw file for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        return 0;
    }
    sf_close(file);
    return info.format;
}

// Each test gets a fresh folder holding a one-second mono tone in.wav and reference.wav, which is
// that tone rendered with no plug-in named. Outputs written to devices, pipes or links are checked
// against reference's channels.
class CliOutputs : public testing::Test {
protected:
    void SetUp() override {
        writeAudioFile(folder / "in.wav", host_test::tone(1, kRate));
        // No plug-in name follows "render", so in.wav goes through the looper, as it does in
        // render() below.
        const auto run = runKestrune({"render", "-i", path("in.wav"), "-o", path("reference.wav")});
        ASSERT_EQ(run.status, 0) << run.err;
        reference = readAudioFile(folder / "reference.wav");
    }

    std::string path(const std::string& name) const { return (folder / name).string(); }

    // Renders in.wav through the looper into `output` with more arguments; checks it ran.
    void render(const std::string& output, const std::vector<std::string>& more = {}) {
        // No plug-in name here either, so the output is comparable with `reference`.
        std::vector<std::string> arguments{"render", "-i", path("in.wav"), "-o", output};
        arguments.insert(arguments.end(), more.begin(), more.end());
        const auto run = runKestrune(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
    }

    host_test::TempFolder folder;
    AudioBuffer reference;
};

TEST_F(CliOutputs, ADeviceIsWrittenInPlaceAndStaysADevice) {
    // /dev/null already exists and is a character device, not a regular file.
    render("/dev/null");
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    // rfind with position 0 only tests for a prefix: no entry in /dev may begin with ".null.".
    for (const auto& entry : std::filesystem::directory_iterator("/dev")) {
        EXPECT_NE(entry.path().filename().string().rfind(".null.", 0), 0u) << entry.path();
    }
}

TEST_F(CliOutputs, AFifosReaderGetsTheWholeFileAndTheFifoStays) {
    // 0600 so only the test's user can open the fifo.
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    // cat reads the fifo in the background while kestrune writes into it. $? is saved before
    // `wait` so the script exits with kestrune's status, not cat's, and `wait` lets cat finish
    // got.wav before the test reads it.
    const auto run = shell(
        "cat \"$1\" > \"$2\" & \"$K\" render -i \"$3\" -o \"$1\"; status=$?; wait; exit $status",
        {path("fifo"), path("got.wav"), path("in.wav")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::is_fifo(folder / "fifo"));
    EXPECT_EQ(readAudioFile(folder / "got.wav").channels, reference.channels);
    // Exactly these four names: nothing else is left beside the fifo.
    EXPECT_EQ(host_test::filesIn(folder.path()),
              (std::set<std::string>{"fifo", "got.wav", "in.wav", "reference.wav"}));
}

TEST_F(CliOutputs, ALinkStaysALinkAndTheFileItPointsToIsReplaced) {
    std::filesystem::create_directory(folder / "takes");
    host_test::writeText(folder / "takes" / "take.wav", "the old take");
    // The target is relative, so it resolves against the link's own folder, folder/takes/take.wav.
    std::filesystem::create_symlink("takes/take.wav", folder / "link.wav");
    render(path("link.wav"));
    // The link itself must not be replaced by a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.wav"));
    // The text in the target is replaced by a readable WAV holding the reference's channels.
    EXPECT_EQ(readAudioFile(folder / "takes" / "take.wav").channels, reference.channels);
    // Only take.wav remains in the target's folder: nothing else is left there.
    EXPECT_EQ(host_test::filesIn(folder / "takes"), std::set<std::string>{"take.wav"});
}

TEST_F(CliOutputs, AReplacedFileKeepsItsPermissionBits) {
    host_test::writeText(folder / "take.wav", "the old take");
    // 0640 is set explicitly so the check tells whether the replaced file kept these bits rather
    // than the mode of a newly created file.
    std::filesystem::permissions(folder / "take.wav", std::filesystem::perms(0640));
    render(path("take.wav"));
    EXPECT_EQ(std::filesystem::status(folder / "take.wav").permissions(),
              std::filesystem::perms(0640));
    EXPECT_EQ(readAudioFile(folder / "take.wav").channels, reference.channels);
}

TEST_F(CliOutputs, ReadsStandardInputAndWritesWavToStandardOutput) {
    // "-" for both -i and -o, with cat on either side, makes input and output pipes instead of
    // files. The plot still goes to a named file, and -q must leave stderr empty.
    const auto run = shell("cat \"$1\" | \"$K\" render -i - -o - --plot \"$3\" -q | cat > \"$2\"",
                           {path("in.wav"), path("piped.wav"), path("piped.png")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readAudioFile(folder / "piped.wav").channels, reference.channels);
    // A PNG file's signature carries the letters "PNG" in bytes 1 to 3.
    EXPECT_EQ(host_test::readText(folder / "piped.png").substr(1, 3), "PNG");
}

// sox warns about float WAV files whose fmt chunk lacks its extension; ours have it, in a file
// and on a pipe alike, and integer ones read as cleanly.
TEST_F(CliOutputs, SoxReadsEveryWavWithoutAWarning) {
    for (const char* bits : {"16", "24", "32"}) {
        render(path("out.wav"), {"--bits", bits});
        // sox at -V2 prints warnings, and -n writes nothing, so only reading the file is tested.
        const auto file = host_test::runProgram("/usr/bin/sox", {"-V2", path("out.wav"), "-n"});
        EXPECT_EQ(file.status, 0) << bits;
        EXPECT_EQ(file.err, "") << bits << " bits";
        const auto pipe =
            shell("\"$K\" render -i \"$1\" -o - --bits \"$2\" -q | sox -V2 -t wav - -n",
                  {path("in.wav"), bits});
        EXPECT_EQ(pipe.status, 0) << bits;
        EXPECT_EQ(pipe.err, "") << bits << " bits, on a pipe";
    }
}

// One output file: `name` is the file name whose extension picks the container, `more` holds extra
// arguments such as --bits, and `format` is the value expected from sndfileFormatOf.
struct FormatCase {
    const char* name;
    std::vector<std::string> more;
    int format;  // libsndfile's
};

// Lets gtest print the file name of a case instead of its raw bytes.
void PrintTo(const FormatCase& format, std::ostream* out) { *out << format.name; }

class CliOutputFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(CliOutputFormat, FollowsTheExtensionAndBits) {
    host_test::TempFolder folder;
    // 4800 frames at 48000 Hz, a tenth of a second.
    writeAudioFile(folder / "in.wav", host_test::tone(1, 4800, 48000));
    std::vector<std::string> arguments{"render", "-i", (folder / "in.wav").string(), "-o",
                                       (folder / GetParam().name).string()};
    arguments.insert(arguments.end(), GetParam().more.begin(), GetParam().more.end());
    const auto run = runKestrune(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(sndfileFormatOf(folder / GetParam().name), GetParam().format);
    // Allows 960 frames, a fifth of 4800, either way, so the length may come back off by up to
    // that much and still pass.
    EXPECT_NEAR(static_cast<double>(readAudioFile(folder / GetParam().name).frames()), 4800.0,
                960.0);
}

// Without --bits a WAV or AIFF file is expected as float and a FLAC file as 24-bit integers.
INSTANTIATE_TEST_SUITE_P(
    Formats, CliOutputFormat,
    testing::Values(FormatCase{"float.wav", {}, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
                    FormatCase{"pcm16.wav", {"--bits", "16"}, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                    FormatCase{"pcm24.wav", {"--bits", "24"}, SF_FORMAT_WAV | SF_FORMAT_PCM_24},
                    FormatCase{"float.aiff", {}, SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
                    FormatCase{"pcm16.aif", {"--bits", "16"}, SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
                    FormatCase{"pcm24.flac", {}, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
                    FormatCase{"pcm16.flac", {"--bits", "16"}, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                    FormatCase{"vorbis.ogg", {}, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
                    FormatCase{"opus.opus", {}, SF_FORMAT_OGG | SF_FORMAT_OPUS}),
    [](const testing::TestParamInfo<FormatCase>& info) {
        std::string name = info.param.name;
        // gtest names may hold only letters, digits and '_': "float.wav" becomes "float_wav".
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

// Dither at 16 bits comes from a fixed seed: the same render, the same bytes. It makes a tone
// of a quarter step heard, where plain rounding would give silence.
TEST_F(CliOutputs, SixteenBitsAreDitheredTheSameWayEveryTime) {
    // 0.25f / 32768.0f is a quarter of one 16-bit step, which plain rounding sends to 0.
    writeAudioFile(folder / "quiet.wav", host_test::tone(1, kRate, kRate, 220.0, 0.25f / 32768.0f));
    std::vector<std::string> files;
    for (const char* name : {"a.wav", "b.wav"}) {
        const auto run = runKestrune({"render", host_test::testPlugin("EventProbe"), "-i",
                                      path("quiet.wav"), "-o", path(name), "--bits", "16"});
        ASSERT_EQ(run.status, 0) << run.err;
        // The whole file, header included, so the comparison below is byte for byte.
        files.push_back(host_test::readText(folder / name));
    }
    EXPECT_TRUE(files[0] == files[1]);
    const AudioBuffer dithered = readAudioFile(folder / "a.wav");
    const float step = 1.0f / 32768.0f;
    // Any nonzero 16-bit sample is at least one step, so a peak above half a step means the tone
    // did not round to silence; two steps is the most the dither may reach.
    EXPECT_GT(host_test::peak(dithered.channels[0], 0, kRate), 0.5f * step);
    EXPECT_LE(host_test::peak(dithered.channels[0], 0, kRate), 2.0f * step);
}

// Output 0 is four times the input, which clips in integer formats; output 1 holds a NaN on
// every 100th frame (an infinity on every 1000th): written as 0 and counted.
TEST_F(CliOutputs, SaysHowManySamplesClippedAndWereNotNumbers) {
    const AudioBuffer input = readAudioFile(folder / "in.wav");
    // Samples that clip once multiplied by four, those with magnitude above 0.25.
    const auto clipped = std::count_if(input.channels[0].begin(), input.channels[0].end(),
                                       [](float sample) { return std::abs(4.0f * sample) > 1.0f; });
    // One second at 44100 Hz has 441 frames at multiples of 100, frame 0 through 44000. Every
    // 1000th frame is among them, so the infinities add nothing to the count.
    const std::string notNumbers = ": the plug-in gave 441 sample(s) that are not numbers (NaN or "
                                   "infinite), written as 0\n";
    struct Case {
        const char* name;
        std::string expected;
    };
    // The FLAC file is written as 24-bit integers by default, so only it expects the clipping
    // line. The float WAV case expects the line about non-numbers alone.
    for (const Case& output :
         {Case{"bad.flac", notNumbers + "kestrune: " + path("bad.flac") + ": " +
                               std::to_string(clipped) +
                               " sample(s) clipped at full scale (peak +6.0 dBFS)\n"},
          Case{"bad.wav", notNumbers}}) {
        const auto run = runKestrune({"render", host_test::testPlugin("BadSamples"), "-i",
                                      path("in.wav"), "-o", path(output.name)});
        ASSERT_EQ(run.status, 0) << run.err;
        // Each message line begins with "kestrune: " and the output path.
        EXPECT_EQ(run.err, "kestrune: " + path(output.name) + output.expected);
        const AudioBuffer written = readAudioFile(folder / output.name);
        EXPECT_EQ(host_test::peak(written.channels[1], 0, written.channels[1].size()), 0.0f);
    }
}

}  // namespace

}  // namespace kestrune
