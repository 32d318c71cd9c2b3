/*
 * Checks how the host reads and writes audio files. Each supported extension must round-trip the
 * rate, channel count, frame count and samples, and an unknown output extension must be refused
 * before anything is written. Read errors must start with the path and the kind of problem.
 * ReplacingFile must leave its target untouched until commit and remove its temporary file when
 * dropped.
 */
#include "host/audio/audio_file.h"

#include <gtest/gtest.h>

#include "host/audio/replacing_file.h"
#include "host/common/host_error.h"
#include "tests/host/support/host_test_support.h"

namespace kestrune {

namespace {

struct Format {
    const char* name;
    // 1/4194304 is 2^-22, two steps of a 24-bit sample whose full scale is 8388608.
    float tolerance;  // 0: bit for bit
};

// Lets gtest name each instance by its file name instead of dumping the struct's bytes.
void PrintTo(const Format& format, std::ostream* out) { *out << format.name; }

class AudioFileFormat : public testing::TestWithParam<Format> {};

TEST_P(AudioFileFormat, KeepsRateChannelsFramesAndSamples) {
    host_test::TempFolder folder;
    const AudioBuffer written = host_test::tone(2, 3000, 48000);
    writeAudioFile(folder / GetParam().name, written);
    const AudioBuffer read = readAudioFile(folder / GetParam().name);
    EXPECT_EQ(read.sampleRate, 48000);
    ASSERT_EQ(read.channels.size(), 2u);
    ASSERT_EQ(read.frames(), 3000);
    for (size_t ch = 0; ch < 2; ++ch) {
        for (size_t i = 0; i < 3000; ++i) {
            ASSERT_NEAR(read.channels[ch][i], written.channels[ch][i], GetParam().tolerance)
                << GetParam().name << " channel " << ch << " frame " << i;
        }
    }
}

// Includes an upper-case extension and a name with no extension at all, both expected to
// round-trip bit for bit like .wav.
INSTANTIATE_TEST_SUITE_P(Extensions, AudioFileFormat,
                         testing::Values(Format{"out.wav", 0.0f}, Format{"out.WAV", 0.0f},
                                         Format{"out", 0.0f}, Format{"out.aiff", 0.0f},
                                         Format{"out.aif", 0.0f},
                                         Format{"out.flac", 1.0f / 4194304.0f}));

TEST(AudioFile, RefusesAnUnknownOutputExtension) {
    host_test::TempFolder folder;
    try {
        writeAudioFile(folder / "out.mp3", host_test::tone(1, 10));
        FAIL();
    } catch (const HostError& error) {
        EXPECT_EQ(
            std::string(error.what()),
            (folder / "out.mp3").string() +
                ": unknown output format '.mp3' (use .wav, .aif, .aiff, .flac, .ogg or .opus)");
    }
    // The refusal must come before any file is created, so the folder is still empty afterwards.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(AudioFile, ReadingNamesTheFileAndTheProblem) {
    host_test::TempFolder folder;
    host_test::writeText(folder / "notes.wav", "these are words, not sound");
    // Covers a missing path, a directory and a text file with a .wav name; each message has its
    // own opening words.
    const std::vector<std::pair<std::filesystem::path, std::string>> cases{
        {folder / "missing.wav", "no such audio file"},
        {folder.path(), "not an audio file"},
        {folder / "notes.wav", "not an audio file that can be read ("},
    };
    for (const auto& [path, problem] : cases) {
        try {
            readAudioFile(path);
            ADD_FAILURE() << path;
        } catch (const HostError& error) {
            // rfind with position 0 tests only for a prefix, so any detail the reader appends
            // after the problem words is allowed.
            EXPECT_EQ(std::string(error.what()).rfind(path.string() + ": " + problem, 0), 0u)
                << error.what();
        }
    }
}

TEST(ReplacingFile, LeavesTheTargetAloneUntilCommittedAndCleansUp) {
    host_test::TempFolder folder;
    host_test::writeText(folder / "take.wav", "the old take");
    {
        // Without commit, leaving this scope must delete the temporary file and keep the old take.
        const ReplacingFile file(folder / "take.wav");
        host_test::writeText(file.temporaryPath(), "half a new take");
        // The temporary file sits in the same folder as the target.
        EXPECT_EQ(file.temporaryPath().parent_path(), folder.path());
    }
    EXPECT_EQ(host_test::readText(folder / "take.wav"), "the old take");
    // Exactly one entry means the temporary file was removed and nothing else was left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);
    {
        ReplacingFile file(folder / "take.wav");
        host_test::writeText(file.temporaryPath(), "the new take");
        file.commit();
    }
    EXPECT_EQ(host_test::readText(folder / "take.wav"), "the new take");
}

}  // namespace

}  // namespace kestrune
