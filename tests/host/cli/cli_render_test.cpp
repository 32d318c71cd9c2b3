// `kestrune render` end to end: files written by the test, rendered by the built program.
#include <gtest/gtest.h>

#include "tests/host/cli/cli_test_support.h"
#include "tests/host/support/midi_file_writer.h"

namespace kestrune {

namespace {

using host_test::runKestrune;

constexpr int32_t kRate = 44100;
// Pulses per quarter note: at 120 beats a minute, 240 pulses are a quarter of a second.
constexpr int kPpqn = 480;

// A cue sheet and a MIDI file with the same notes: 120 beats a minute for the first second,
// then 60, so the last note (pulse 1440) falls at 2 s.
constexpr const char* kProbeCues =
    "0.25 note 10\n0.5 note 20\n0.5 note 21   # two in one frame: the later one shows\n"
    "0.75 note 25\n2 note 30\n";

// The tempo entries are 500000 µs per quarter note (120 beats a minute) from pulse 0 and 1000000
// (60) from pulse 960, which is 1 s. The note-ons (0x90) at pulses 240, 480 and 720 fall at 0.25,
// 0.5 and 0.75 s. Pulse 1440 is one beat at 60 after the change, 1 s later, so 2 s. The note-off
// (0x80) comes at 2.125 s.
void writeProbeMidiFile(const std::filesystem::path& path) {
    host_test::writeMidiFile(path, 2, kPpqn, {{0, 500000}, {960, 1000000}},
                             {{1, 240, {0x90, 10, 100}},
                              {1, 480, {0x90, 20, 100}},
                              {1, 480, {0x90, 21, 100}},
                              {1, 720, {0x90, 25, 100}},
                              {1, 1440, {0x90, 30, 100}},
                              {1, 1500, {0x80, 30, 0}}});
}

class CliRender : public testing::Test {
protected:
    void SetUp() override {
        // Three-second tones at 44100 Hz, one with one channel and one with two.
        writeAudioFile(folder / "mono.wav", host_test::tone(1, 3 * kRate));
        writeAudioFile(folder / "stereo.wav", host_test::tone(2, 3 * kRate));
        host_test::writeText(folder / "cues.txt", kProbeCues);
        writeProbeMidiFile(folder / "cues.mid");
    }

    // Renders `input` through the EventProbe plug-in with the given block size and extra
    // arguments, and returns what it wrote.
    AudioBuffer renderProbe(const std::string& input, const std::vector<std::string>& commands,
                            int block) {
        // The block size is in the output's name, so each render in a test writes its own file.
        const std::string output = (folder / ("probe-" + std::to_string(block) + ".wav")).string();
        std::vector<std::string> arguments{"render",  host_test::testPlugin("EventProbe"),
                                           "-i",      (folder / input).string(),
                                           "-o",      output,
                                           "--block", std::to_string(block),
                                           "-q"};
        arguments.insert(arguments.end(), commands.begin(), commands.end());
        const auto run = runKestrune(arguments);
        // EXPECT, not ASSERT, so the output is still read and compared after a failed run.
        EXPECT_EQ(run.status, 0) << run.err;
        return readAudioFile(output);
    }

    host_test::TempFolder folder;
};

// Frame = time × rate: 0.25 s is 11025, 0.75 s is 33075, none of them on a block edge.
TEST_F(CliRender, ACueAtTimeTActsAtFrameTTimesRateWhateverTheBlockSize) {
    // 22050 is 0.5 s; notes 20 and 21 share it, so 21 is expected. 88200 is 2 s.
    const std::vector<std::pair<int64_t, float>> expected{
        {11025, 10.0f}, {22050, 21.0f}, {33075, 25.0f}, {88200, 30.0f}};
    // A block of one frame puts a block edge on every frame; it serves as the reference.
    const AudioBuffer reference =
        renderProbe("mono.wav", {"--cue", (folder / "cues.txt").string()}, 1);
    EXPECT_EQ(host_test::stepsOf(reference.channels[2]), expected);
    for (const int block : {64, 4096}) {
        const AudioBuffer output =
            renderProbe("mono.wav", {"--cue", (folder / "cues.txt").string()}, block);
        // Every channel must match exactly, not only the channel with the notes.
        EXPECT_EQ(output.channels, reference.channels) << "block " << block;
    }
}

TEST_F(CliRender, TheMidiFileAndTheCueSheetGiveTheSameOutput) {
    const AudioBuffer fromCues =
        renderProbe("mono.wav", {"--cue", (folder / "cues.txt").string()}, 64);
    const AudioBuffer fromMidi =
        renderProbe("mono.wav", {"--midi", (folder / "cues.mid").string()}, 64);
    // The notes fall at the same times in both, so every channel must match exactly.
    EXPECT_EQ(fromMidi.channels, fromCues.channels);
}

TEST_F(CliRender, TakesCueLinesOnTheCommandLine) {
    // ';' separates cue lines given on the command line: 0.5 s is 22050 and 1 s is 44100.
    const AudioBuffer output = renderProbe("mono.wav", {"--cue", "0.5 note 7; 1 note 8"}, 512);
    EXPECT_EQ(host_test::stepsOf(output.channels[2]),
              (std::vector<std::pair<int64_t, float>>{{22050, 7.0f}, {44100, 8.0f}}));
}

// Seconds, minutes and seconds, and bars and beats after a tempo line land on the same frames.
TEST_F(CliRender, CueTimesInSecondsMinutesAndBarsActAtTheirFrames) {
    // 0:01.25 is 1.25 s, frame 55125. Bar 2 starts at frame 66150 (1.5 s), and its beat 3 is at
    // frame 110250 (2.5 s).
    const AudioBuffer output = renderProbe(
        "mono.wav",
        {"--cue", "0.5 note 7; 0:01.25 note 8; tempo 120; meter 3; 2.1 note 9; 2.3 note 10"}, 512);
    // At 120 beats a minute and 3 beats to the bar, bar 2 starts at 1.5 s, its beat 3 at 2.5 s.
    EXPECT_EQ(host_test::stepsOf(output.channels[2]),
              (std::vector<std::pair<int64_t, float>>{
                  {22050, 7.0f}, {55125, 8.0f}, {66150, 9.0f}, {110250, 10.0f}}));
}

// An instrument renders without an input file: silence in, at --rate (48000 Hz unless given).
TEST_F(CliRender, RendersAnInstrumentWithoutAnInputFile) {
    const struct {
        std::vector<std::string> rate;
        int32_t expectedRate;
    } cases[] = {{{}, 48000}, {{"--rate", "44100"}, 44100}, {{"--rate", "96000"}, 96000}};
    for (const auto& c : cases) {
        std::vector<std::string> arguments{"render",   host_test::testPlugin("InstrumentProbe"),
                                           "--length", "1.5",
                                           "--cue",    "0.5 note 7",
                                           "-o",       (folder / "synth.wav").string()};
        arguments.insert(arguments.end(), c.rate.begin(), c.rate.end());
        const auto run = runKestrune(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const AudioBuffer output = readAudioFile(folder / "synth.wav");
        EXPECT_EQ(output.sampleRate, c.expectedRate);
        // --length 1.5 gives 1.5 × rate frames, for example 72000 at 48000.
        EXPECT_EQ(output.frames(), 3 * c.expectedRate / 2);
        EXPECT_EQ(host_test::peak(output.channels[0], 0, static_cast<size_t>(output.frames())),
                  0.0f);
        // The note at 0.5 s lands on frame rate / 2, 24000 at the default rate.
        EXPECT_EQ(host_test::stepsOf(output.channels[2]),
                  (std::vector<std::pair<int64_t, float>>{{c.expectedRate / 2, 7.0f}}));
    }
}

TEST_F(CliRender, AStereoFileFeedsTwoConnectedInputsAndAMonoFileOne) {
    const AudioBuffer stereoIn = readAudioFile(folder / "stereo.wav");
    const AudioBuffer stereoOut = renderProbe("stereo.wav", {}, 256);
    // Both channels of the stereo file come back sample for sample.
    EXPECT_EQ(stereoOut.channels[0], stereoIn.channels[0]);
    EXPECT_EQ(stereoOut.channels[1], stereoIn.channels[1]);
    const AudioBuffer monoOut = renderProbe("mono.wav", {}, 256);
    // With a mono file, output channel 1 stays silent.
    EXPECT_EQ(host_test::peak(monoOut.channels[1], 0, monoOut.channels[1].size()), 0.0f);
}

TEST_F(CliRender, WritesTheFormatOfTheExtensionWithTheInputRateAndThePluginsOutputs) {
    // 4800 frames at 48000 Hz, 0.1 s.
    writeAudioFile(folder / "in48k.wav", host_test::tone(2, 4800, 48000));
    for (const char* name : {"out.wav", "out.flac", "out.aiff"}) {
        const auto run = runKestrune({"render", host_test::testPlugin("EventProbe"), "-i",
                                      (folder / "in48k.wav").string(), "-o",
                                      (folder / name).string(), "--tail", "0.5"});
        ASSERT_EQ(run.status, 0) << run.err;
        const AudioBuffer output = readAudioFile(folder / name);
        EXPECT_EQ(output.sampleRate, 48000) << name;
        // Three channels from the plug-in, although the input has two.
        EXPECT_EQ(output.channels.size(), 3u) << name;
        // The input's 4800 frames plus the 0.5 s tail, 24000 frames at 48000 Hz: 28800.
        EXPECT_EQ(output.frames(), 4800 + 24000) << name;
    }
}

TEST_F(CliRender, DrawsAPlot) {
    const auto run =
        runKestrune({"render", host_test::testPlugin("EventProbe"), "-i",
                     (folder / "mono.wav").string(), "-o", (folder / "out.wav").string(), "--cue",
                     (folder / "cues.txt").string(), "--plot", (folder / "out.png").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // A PNG file's signature carries "PNG" in bytes 1 to 3.
    EXPECT_EQ(host_test::readText(folder / "out.png").substr(1, 3), "PNG");
}

TEST_F(CliRender, WarnsAboutCommandsAfterTheEnd) {
    // mono.wav lasts 3 s and no --tail is given, so the commands at 9 and 10 s are the two that
    // are not sent.
    const auto run = runKestrune(
        {"render", host_test::testPlugin("EventProbe"), "-i", (folder / "mono.wav").string(), "-o",
         (folder / "out.wav").string(), "--cue", "1 note 1; 9 note 2; 10 note 3"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "kestrune: 2 command(s) come after the end of the render and were not sent"
                       " (--tail renders longer)\n");
}

TEST_F(CliRender, TheLooperGivesTheSameOutputForEveryBlockSize) {
    for (const char* input : {"mono.wav", "stereo.wav"}) {
        std::vector<AudioBuffer> outputs;
        std::vector<std::string> files;
        for (const int block : {1, 64, 4096}) {
            const std::string output =
                (folder / ("looper-" + std::to_string(block) + ".wav")).string();
            // A one-second loop, recording from 0 to 1 s, then played reversed from 1.5 s.
            const auto run = runKestrune({"render", "-i", (folder / input).string(), "-o", output,
                                          "--block", std::to_string(block), "--tail", "1", "--cue",
                                          "0 loop-length 1; 0 record; 1 record; 1.5 reverse"});
            ASSERT_EQ(run.status, 0) << run.err;
            outputs.push_back(readAudioFile(output));
            files.push_back(host_test::readText(output));
        }
        // Two channels even when the input is mono.
        ASSERT_EQ(outputs[0].channels.size(), 2u);
        // The 3 s input plus the 1 s tail: 176400 frames.
        EXPECT_EQ(outputs[0].frames(), 4 * kRate);
        EXPECT_EQ(outputs[1].channels, outputs[0].channels) << input << ", block 64";
        EXPECT_EQ(outputs[2].channels, outputs[0].channels) << input << ", block 4096";
        // The same samples give the same bytes: the files carry no time stamp.
        EXPECT_TRUE(files[1] == files[0] && files[2] == files[0]) << input;
    }
}

TEST_F(CliRender, RendersThroughADebianEffect) {
    host_test::TempFolder home;
    // Options before the plug-in's name: a word without '=' ends a --set's settings.
    const auto run = runKestrune({"render", "--set", "fb1=0.9", "--set", "damp=0.2",
                                  "MaFreeverb-vst", "-i", (folder / "stereo.wav").string(), "-o",
                                  (folder / "verb.wav").string(), "--tail", "1", "--program", "0"},
                                 host_test::scratchHome(home));
    ASSERT_EQ(run.status, 0) << run.err;
    const AudioBuffer output = readAudioFile(folder / "verb.wav");
    ASSERT_EQ(output.channels.size(), 1u);
    // The 3 s input plus the 1 s tail.
    EXPECT_EQ(output.frames(), 4 * kRate);
    // The reverb rings on into the silent tail.
    EXPECT_GT(host_test::peak(output.channels[0], 3 * kRate, 3 * kRate + 4410), 1e-3f);
}

TEST_F(CliRender, ADebianInstrumentSoundsAfterANoteOnInAMidiFile) {
    host_test::TempFolder home;
    // One channel of 2 s of zeros at 44100 Hz.
    writeAudioFile(folder / "silence.wav", AudioBuffer{kRate, {std::vector<float>(2 * kRate)}});
    // At 120 beats a minute the note starts at pulse 480, 0.5 s, and stops at pulse 1440, 1.5 s.
    host_test::writeMidiFile(folder / "note.mid", 1, kPpqn, {{0, 500000}},
                             {{0, 480, {0x90, 60, 100}}, {0, 1440, {0x80, 60, 0}}});
    const auto run =
        runKestrune({"render", "ZynAddSubFX", "-i", (folder / "silence.wav").string(), "-o",
                     (folder / "synth.wav").string(), "--midi", (folder / "note.mid").string()},
                    host_test::scratchHome(home));
    ASSERT_EQ(run.status, 0) << run.err;
    const AudioBuffer output = readAudioFile(folder / "synth.wav");
    ASSERT_EQ(output.channels.size(), 2u);
    // Silent until the note-on at 0.5 s, frame 22050.
    EXPECT_EQ(host_test::peak(output.channels[0], 0, kRate / 2), 0.0f);
    // The output must sound between 0.5 and 1 s.
    EXPECT_GT(host_test::peak(output.channels[0], kRate / 2, kRate), 1e-3f);
}

// The command: a Debian instrument played by a MIDI file, with no input file at all.
TEST_F(CliRender, ADebianInstrumentRendersFromAMidiFileAlone) {
    host_test::TempFolder home;
    host_test::writeMidiFile(folder / "song.mid", 1, kPpqn, {{0, 500000}},
                             {{0, 480, {0x90, 60, 100}}, {0, 1440, {0x80, 60, 0}}});
    const auto run =
        runKestrune({"render", "ZynAddSubFX", "--length", "2", "--midi",
                     (folder / "song.mid").string(), "-o", (folder / "song.wav").string()},
                    host_test::scratchHome(home));
    ASSERT_EQ(run.status, 0) << run.err;
    const AudioBuffer output = readAudioFile(folder / "song.wav");
    // There is no input file and no --rate, so the default of 48000 Hz applies.
    EXPECT_EQ(output.sampleRate, 48000);
    ASSERT_EQ(output.channels.size(), 2u);
    // --length 2 at 48000 Hz gives 96000 frames.
    EXPECT_EQ(output.frames(), 2 * 48000);
    // 24000 frames is 0.5 s, where the note-on falls.
    EXPECT_EQ(host_test::peak(output.channels[0], 0, 24000), 0.0f);
    EXPECT_GT(host_test::peak(output.channels[0], 24000, 48000), 1e-3f);
}

}  // namespace

}  // namespace kestrune
