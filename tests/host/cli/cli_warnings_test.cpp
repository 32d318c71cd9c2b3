// A render that goes through but not as the user may think says so in one line on stderr, and
// --quiet keeps it silent: input channels the plug-in does not hear, an input file cut short or
// without sound, the looper's loop length at a sample rate other than 44100 Hz, and an output
// silent from start to end (the looper's first render, with nothing recorded and no dry signal).
#include <gtest/gtest.h>
#include <sndfile.h>

#include <fstream>

#include "tests/host/cli/cli_test_support.h"

namespace kestrune {

namespace {

using host_test::inFolder;
using host_test::runKestrune;

// The expected messages call this plug-in EventProbe.so and say it hears 2 channels; kInstrument's
// messages call it InstrumentProbe.so, with no audio inputs.
const std::string kProbe = host_test::testPlugin("EventProbe");
const std::string kInstrument = host_test::testPlugin("InstrumentProbe");
// Cases that name no plug-in render the looper, KestruneVSTi.so in its messages; setting Dry Mix=1
// lets the input through, so those cases do not also draw the silent-output warning.
const std::string kSet = "--set";
const std::string kDryMix = "Dry Mix=1";

// One render: the arguments follow "render", and an empty warning means stderr must stay empty.
struct WarningCase {
    const char* what;
    std::vector<std::string> arguments;  // before "-o OUT"; "@" stands for the test's folder
    std::string warning;                 // the whole of stderr, "@" again the folder
};

// Lets gtest print a failing case by its description rather than by its raw members.
void PrintTo(const WarningCase& warning, std::ostream* out) { *out << warning.what; }

// A 16-bit WAV file of 2 seconds: its header is 44 bytes, then 4 bytes a frame.
void writePcm16(const std::filesystem::path& path, int channels, int frames) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    // Every interleaved sample is 1000, so the file is not silent; channels * frames samples in
    // all.
    const std::vector<short> samples(static_cast<size_t>(channels * frames), 1000);
    // The count is in frames, each frame taking `channels` shorts.
    sf_writef_short(file, samples.data(), frames);
    sf_close(file);
}

// Copies only the first `bytes` bytes, so the header still announces the whole length while the
// data stops early; substr takes the whole file if it is shorter.
void cutTo(const std::filesystem::path& from, const std::filesystem::path& to, size_t bytes) {
    std::ofstream(to, std::ios::binary) << host_test::readText(from).substr(0, bytes);
}

class KestruneWarning : public testing::TestWithParam<WarningCase> {
protected:
    void SetUp() override {
        writeAudioFile(folder / "mono.wav", host_test::tone(1, 4410));
        writeAudioFile(folder / "stereo.wav", host_test::tone(2, 4410));
        writeAudioFile(folder / "quad.wav", host_test::tone(4, 4410));
        writeAudioFile(folder / "stereo48k.wav", host_test::tone(2, 4800, 48000));
        // No frames, so its warning names no announced duration.
        writeAudioFile(folder / "empty.wav", AudioBuffer{44100, {{}}});
        // 2 channels of 88200 frames: the 2 s that the headers of cut.wav and header.wav announce.
        writePcm16(folder / "whole.wav", 2, 2 * 44100);
        // 44 + 4 * 441 = 1808 bytes: the header and 441 frames, and 441 / 44100 = 0.01 s, the time
        // the warning quotes.
        cutTo(folder / "whole.wav", folder / "cut.wav", 44 + 4 * 441);
        // The header alone, still announcing 2 s; it must exist before writeHoursLongHeader, which
        // reads it.
        cutTo(folder / "whole.wav", folder / "header.wav", 44);
        // 1024 channels of 2 frames each, so that the warning gives a range, channels 3 to 1024,
        // instead of a list.
        writeAudioFile(folder / "many.wav",
                       AudioBuffer{44100, std::vector<std::vector<float>>(1024, {0.5f, -0.5f})});
        writeHoursLongHeader(folder / "hours.wav");
    }

    // A WAV header alone whose data chunk announces 12170 s of 16-bit stereo at 44.1 kHz.
    void writeHoursLongHeader(const std::filesystem::path& path) {
        std::string header = host_test::readText(folder / "header.wav");
        // 12170 * 44100 * 4 = 2146788000 bytes, which fits in 32 bits; divided by 4 bytes a frame
        // and 44100 frames a second it gives back 12170 s.
        const uint32_t bytes = 12170u * 44100u * 4u;
        for (size_t i = 0; i < 4; ++i) {
            // Bytes 40 to 43 of the 44-byte header hold the data chunk's size, least significant
            // byte first.
            header[40 + i] = static_cast<char>((bytes >> (8 * i)) & 0xFF);
        }
        std::ofstream(path, std::ios::binary) << header;
    }

    // Made anew for each case; "@" in a case's arguments and warning becomes its path.
    host_test::TempFolder folder;
};

TEST_P(KestruneWarning, SaysWhatTheUserMayNotExpectInOneLine) {
    std::vector<std::string> arguments{"render"};
    for (const std::string& argument : GetParam().arguments) {
        arguments.push_back(inFolder(argument, folder.path()));
    }
    // The output option comes after every case's own arguments.
    arguments.insert(arguments.end(), {"-o", (folder / "out.wav").string()});
    host_test::TempFolder home;
    const auto run = runKestrune(arguments, host_test::scratchHome(home));
    // Every case, warning or not, must still render and exit with 0.
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string warning = inFolder(GetParam().warning, folder.path());
    // The warning must be stderr's only line, after "kestrune: "; an empty expected warning allows
    // no output at all.
    EXPECT_EQ(run.err, warning.empty() ? "" : "kestrune: " + warning + "\n");
    EXPECT_TRUE(std::filesystem::exists(folder / "out.wav"));
    // The same render again, writing over out.wav, with --quiet: stderr must be empty in every
    // case, and the exit status is not checked here.
    arguments.push_back("--quiet");
    EXPECT_EQ(runKestrune(arguments, host_test::scratchHome(home)).err, "");
}

// At 48000 Hz, 2 s of 44100 frames are 88200 frames, and 88200 / 48000 = 1.8375 s, the length the
// 48 kHz case warns about.
const std::string kLoopLength2 = "0 loop-length 2";

// Each case is named after its `what`; the cases that begin with "nothing:" expect an empty
// stderr, among them mono into a two-input plug-in and stereo into the looper.
INSTANTIATE_TEST_SUITE_P(
    Renders, KestruneWarning,
    testing::Values(
        WarningCase{
            "four channels into two inputs",
            {kProbe, "-i", "@/quad.wav"},
            "@/quad.wav has 4 channels and EventProbe.so hears 2: channels 3 and 4 are left out"},
        WarningCase{
            "four channels into the looper",
            {"-i", "@/quad.wav", kSet, kDryMix},
            "@/quad.wav has 4 channels and KestruneVSTi.so hears 2: channels 3 and 4 are left out"},
        WarningCase{
            "stereo into one input",
            {"MaFreeverb-vst", "-i", "@/stereo.wav"},
            "@/stereo.wav has 2 channels and MaFreeverb-vst.so hears 1: channel 2 is left out"},
        WarningCase{
            "an input into an instrument without inputs",
            {kInstrument, "-i", "@/mono.wav", "--cue", "0 note 60"},
            "InstrumentProbe.so has no audio inputs: @/mono.wav is not heard (--length renders "
            "an instrument without an input file)"},
        WarningCase{
            "a WAV file cut short",
            {kProbe, "-i", "@/cut.wav"},
            "@/cut.wav: ends after 0.01 s, before the 2 s its header announces: the file may be "
            "cut short"},
        WarningCase{"a WAV file of its header only",
                    {kProbe, "-i", "@/header.wav"},
                    "@/header.wav: holds no audio (its header announces 2 s)"},
        WarningCase{"a WAV file without frames",
                    {kProbe, "-i", "@/empty.wav"},
                    "@/empty.wav: holds no audio"},
        WarningCase{
            "the looper's loop length at 48 kHz",
            {"-i", "@/stereo48k.wav", "--cue", kLoopLength2, kSet, kDryMix},
            "at 48000 Hz, loop-length 2 lasts 1.8375 s: the loop counts 44100 frames to a second "
            "at every sample rate"},
        WarningCase{"nothing: the looper at 44.1 kHz",
                    {"-i", "@/stereo.wav", "--cue", kLoopLength2, kSet, kDryMix},
                    ""},
        WarningCase{"nothing: another plug-in at 48 kHz",
                    {kProbe, "-i", "@/stereo48k.wav", "--cue", kLoopLength2},
                    ""},
        WarningCase{"nothing: a mono input into two inputs", {kProbe, "-i", "@/mono.wav"}, ""},
        WarningCase{"nothing: stereo into the looper, which takes a second input",
                    {"-i", "@/stereo.wav", kSet, kDryMix},
                    ""},
        WarningCase{"the looper's first render, silent",
                    {"-i", "@/stereo.wav"},
                    "@/out.wav: the output is silent from start to end: the looper plays the "
                    "input only with Dry Mix above 0 and its loop only once something is recorded "
                    "(try --cue \"0 record\" or --set \"Dry Mix=1\")"},
        WarningCase{"another plug-in's silent output",
                    {kInstrument, "--length", "0.1"},
                    "@/out.wav: the output is silent from start to end (the plug-in gave only "
                    "zeros)"},
        WarningCase{"1024 channels into two inputs",
                    {kProbe, "-i", "@/many.wav"},
                    "@/many.wav has 1024 channels and EventProbe.so hears 2: channels 3 to 1024 "
                    "are left out"},
        WarningCase{"a header that announces hours, in plain seconds",
                    {kProbe, "-i", "@/hours.wav"},
                    "@/hours.wav: holds no audio (its header announces 12170 s)"},
        WarningCase{"nothing: an instrument without an input file",
                    {kInstrument, "--length", "0.1", "--cue", "0 note 60"},
                    ""}),
    [](const auto& info) { return host_test::testName(info.param.what); });

}  // namespace

}  // namespace kestrune
