/*
 * Checks the WAV headers that wavHeader builds and the files that WavEncoder writes. The helpers
 * read little-endian fields and walk chunks from offset 12, past the RIFF size and WAVE id. The
 * tests check each sample type's chunk list and sizes, the switch to RF64 with a ds64 chunk once
 * the data passes a size limit, and a full round trip through readAudioFile on both sides of a
 * limit.
 */
#include "host/audio/wav_encoder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "host/audio/audio_file.h"
#include "tests/host/support/host_test_support.h"

namespace kestrune {

namespace {

// memcpy reads the field in host byte order, which matches the file's little-endian order only on
// a little-endian machine.
uint32_t u32At(const std::vector<unsigned char>& bytes, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

uint64_t u64At(const std::vector<unsigned char>& bytes, size_t at) {
    uint64_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

std::string textAt(const std::vector<unsigned char>& bytes, size_t at) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(at),
            bytes.begin() + static_cast<std::ptrdiff_t>(at + 4)};
}

// The chunk names in order, as readers walk them.
std::vector<std::string> chunksOf(const std::vector<unsigned char>& header) {
    std::vector<std::string> chunks;
    // Each chunk is a 4-byte id, a 4-byte size and that many body bytes. The walk stops at data
    // because its body follows the header and is not in these bytes.
    for (size_t at = 12; at + 8 <= header.size();) {
        chunks.push_back(textAt(header, at));
        if (chunks.back() == "data") {
            break;
        }
        at += 8 + u32At(header, at + 4);
    }
    return chunks;
}

struct HeaderCase {
    const char* what;
    WavShape shape;
    std::vector<std::string> chunks;
    uint32_t fmtSize;
    uint16_t formatTag;
};

void PrintTo(const HeaderCase& header, std::ostream* out) { *out << header.what; }

class WavHeader : public testing::TestWithParam<HeaderCase> {};

// The form sox writes: float with an 18-byte fmt chunk and a fact chunk, PCM with 16 bytes.
TEST_P(WavHeader, HasTheChunksAndSizesReadersExpect) {
    const HeaderCase& expected = GetParam();
    // 1000 frames of audio: for float stereo that is 1000 × 2 × 4 = 8000 bytes.
    const uint64_t data = 1000 * static_cast<uint64_t>(expected.shape.channels) *
                          static_cast<uint64_t>(bitsOf(expected.shape.samples) / 8);
    const std::vector<unsigned char> header = wavHeader(expected.shape, data);
    ASSERT_EQ(header.size(), wavHeaderSize(expected.shape));
    EXPECT_EQ(textAt(header, 0), "RIFF");
    // The RIFF size counts everything after its own 8 bytes, the header rest plus the data.
    EXPECT_EQ(u32At(header, 4), header.size() - 8 + data);
    EXPECT_EQ(textAt(header, 8), "WAVE");
    EXPECT_EQ(chunksOf(header), expected.chunks);
    // Offset 52 holds the fmt chunk's size, so fmt starts at 48 and JUNK fills 12 to 47. The RF64
    // form puts ds64 at 12 while keeping the same header size.
    EXPECT_EQ(u32At(header, 52), expected.fmtSize);
    // The format tag is read as two little-endian bytes: 3 for float, 1 for integer PCM.
    EXPECT_EQ(header[56] | header[57] << 8, expected.formatTag);
    // The data chunk's size is the header's last four bytes, right before the samples.
    EXPECT_EQ(u32At(header, header.size() - 4), data);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, WavHeader,
    testing::Values(
        HeaderCase{
            "float", {44100, 2, SampleType::float32}, {"JUNK", "fmt ", "fact", "data"}, 18, 3},
        HeaderCase{"pcm16", {48000, 1, SampleType::pcm16}, {"JUNK", "fmt ", "data"}, 16, 1},
        HeaderCase{"pcm24", {96000, 3, SampleType::pcm24}, {"JUNK", "fmt ", "data"}, 16, 1}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return info.param.what; });

TEST(WavHeader, BecomesRf64WithTheSizesInDs64PastTheLimit) {
    const WavShape shape{44100, 2, SampleType::float32};
    // 5,000,000,000 is more than a 32-bit size field can hold (4,294,967,295).
    const uint64_t data = 5'000'000'000;
    const std::vector<unsigned char> header = wavHeader(shape, data);
    EXPECT_EQ(textAt(header, 0), "RF64");
    // In RF64 the 32-bit RIFF and data sizes are all ones, and readers take the real sizes from
    // ds64.
    EXPECT_EQ(u32At(header, 4), 0xFFFFFFFFu);
    EXPECT_EQ(textAt(header, 12), "ds64");
    EXPECT_EQ(u64At(header, 20), header.size() - 8 + data);
    EXPECT_EQ(u64At(header, 28), data);
    // The third ds64 field is the frame count: float stereo is 8 bytes a frame, so 625,000,000.
    EXPECT_EQ(u64At(header, 36), data / 8);
    EXPECT_EQ(u32At(header, header.size() - 4), 0xFFFFFFFFu);
    EXPECT_EQ(header.size(), wavHeaderSize(shape));
}

// A file past the limit (a small one here, for the test) is RF64 that libsndfile reads back
// sample for sample; below it, plain RIFF.
TEST(WavEncoder, WritesRf64WhenTheFileOutgrowsTheLimit) {
    host_test::TempFolder folder;
    const AudioBuffer audio = host_test::tone(2, 3000);
    std::vector<float> interleaved;
    for (int64_t i = 0; i < audio.frames(); ++i) {
        for (const auto& channel : audio.channels) {
            interleaved.push_back(channel[static_cast<size_t>(i)]);
        }
    }
    // 3000 stereo float frames are 24,000 bytes of data, over a 10,000-byte limit (RF64) and under
    // kRiffSizeLimit (RIFF).
    for (const uint64_t limit : {uint64_t{10'000}, kRiffSizeLimit}) {
        const auto path = folder / ("limit-" + std::to_string(limit) + ".wav");
        const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        WavEncoder encoder(descriptor, path, {44100, 2, SampleType::float32}, limit);
        encoder.writeFloats(interleaved.data(), audio.frames());
        encoder.finish();
        close(descriptor);
        EXPECT_EQ(host_test::readText(path).substr(0, 4),
                  limit == kRiffSizeLimit ? "RIFF" : "RF64");
        // Float samples must come back exactly, so the buffers are compared with plain equality.
        EXPECT_EQ(readAudioFile(path).channels, audio.channels) << limit;
    }
}

}  // namespace

}  // namespace kestrune
