/*
 * Tests encodeFloatWav and decodeFloatWav. The writer must produce an 18-byte fmt chunk, a fact
 * chunk and the samples bit for bit, denormals and negative zero included. The reader must take
 * that layout, the extensible fmt form, unknown padded chunks, integer samples and doubles. It
 * must refuse malformed files with an error naming the reason. The helpers copy raw bytes in host
 * order at fixed offsets of the written layout, so a test can read a field or spoil one in place.
 */
#include "lv2/float_wav.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace kestrune::lv2 {
namespace {

std::string tagAt(const std::vector<uint8_t>& bytes, size_t offset) {
    return {reinterpret_cast<const char*>(&bytes[offset]), 4};
}

uint32_t u32At(const std::vector<uint8_t>& bytes, size_t offset) {
    uint32_t value = 0;
    std::memcpy(&value, &bytes[offset], 4);
    return value;
}

void putU16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
    std::memcpy(&bytes[offset], &value, 2);
}

void putU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    std::memcpy(&bytes[offset], &value, 4);
}

constexpr size_t kFmtBody = 20;   // after "RIFF", size, "WAVE", "fmt ", size
// The fmt body of 18 bytes runs from 20 to 38. The fact chunk (tag, size, frame count) takes 38 to
// 50, and the data tag sits at 50. That puts the data size at 54 and the samples at 58.
constexpr size_t kDataSize = 54;  // the data chunk's size field in the written layout
constexpr size_t kSamples = 58;   // the first sample

TEST(FloatWav, WritesAnEighteenByteFmtChunkAFactChunkAndTheSamplesBitForBit) {
    const std::vector<float> samples{0.5f,  -0.25f,  std::numeric_limits<float>::denorm_min(),
                                     -0.0f, 1.0e30f, -1.0f};
    const std::vector<uint8_t> bytes = encodeFloatWav(samples, 2, 48000);
    // Six samples of 4 bytes follow the 58-byte header: 82 bytes in all.
    ASSERT_EQ(bytes.size(), kSamples + samples.size() * 4);
    EXPECT_EQ(tagAt(bytes, 0), "RIFF");
    // The RIFF size counts every byte after its own field, so 82 − 8 = 74 here.
    EXPECT_EQ(u32At(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(tagAt(bytes, 8), "WAVE");
    EXPECT_EQ(tagAt(bytes, 12), "fmt ");
    EXPECT_EQ(u32At(bytes, 16), 18u);
    EXPECT_EQ(u32At(bytes, kFmtBody) & 0xFFFF, 3u);            // IEEE float
    EXPECT_EQ(u32At(bytes, kFmtBody) >> 16, 2u);               // channels
    EXPECT_EQ(u32At(bytes, kFmtBody + 4), 48000u);             // frames per second
    // Bytes per second: 48000 frames × 2 channels × 4 bytes.
    EXPECT_EQ(u32At(bytes, kFmtBody + 8), 48000u * 8);         // bytes per second
    EXPECT_EQ(u32At(bytes, kFmtBody + 12), 8u | (32u << 16));  // frame bytes, bits
    EXPECT_EQ(tagAt(bytes, 38), "fact");
    // Six samples over two channels make three frames.
    EXPECT_EQ(u32At(bytes, 46), 3u);  // frames
    EXPECT_EQ(tagAt(bytes, 50), "data");
    EXPECT_EQ(u32At(bytes, kDataSize), samples.size() * 4);
    EXPECT_EQ(std::memcmp(&bytes[kSamples], samples.data(), samples.size() * 4), 0);

    std::string error;
    // The limit of 100 lies far above these six samples, so only the layout decides.
    const std::optional<FloatWav> read = decodeFloatWav(bytes, 100, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->channels, 2);
    EXPECT_EQ(read->sampleRate, 48000u);
    ASSERT_EQ(read->samples.size(), samples.size());
    EXPECT_EQ(std::memcmp(read->samples.data(), samples.data(), samples.size() * 4), 0);
}

// The extensible form with the float sub-format, as libsndfile writes it, and a chunk the
// reader does not know (odd-sized, so padded) before the data.
TEST(FloatWav, ReadsTheExtensibleFormAndSkipsUnknownChunks) {
    const std::vector<float> samples{0.125f, -0.5f};
    std::vector<uint8_t> bytes{'R', 'I', 'F', 'F', 0,   0,   0,   0,
                               'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    // The fmt chunk's size field plus a 40-byte extensible body. Byte rate and block align stay
    // zero, and the file must read all the same.
    bytes.resize(bytes.size() + 4 + 40);
    putU32(bytes, 16, 40);
    putU16(bytes, 20, 0xFFFE);
    putU16(bytes, 22, 1);
    putU32(bytes, 24, 44100);
    // Bits per sample, then at 36 the extension size. The valid bits at 38 and the channel mask at
    // 40 stay zero.
    putU16(bytes, 34, 32);
    putU16(bytes, 36, 22);
    const uint8_t floatGuid[16]{3, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    // The 16-byte sub-format field at 44 ends the 40-byte body at 60.
    std::memcpy(&bytes[44], floatGuid, 16);
    // A chunk of 3 bytes plus one pad byte, 12 bytes in all. The reader must skip the pad to land
    // on "data".
    for (const char c : std::string("LIST\x03\0\0\0abc\0", 12)) {
        bytes.push_back(static_cast<uint8_t>(c));
    }
    for (const char c : std::string("data\x08\0\0\0", 8)) {
        bytes.push_back(static_cast<uint8_t>(c));
    }
    const auto* const raw = reinterpret_cast<const uint8_t*>(samples.data());
    bytes.insert(bytes.end(), raw, raw + 8);
    // Written last, once the file's full length is known.
    putU32(bytes, 4, static_cast<uint32_t>(bytes.size() - 8));

    std::string error;
    const std::optional<FloatWav> read = decodeFloatWav(bytes, 100, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->channels, 1);
    EXPECT_EQ(read->samples, samples);
}

// A file of `bits`-bit samples of format `tag` (1 integers, 3 floats), two channels, holding
// `data` as the samples' bytes.
std::vector<uint8_t> wavOf(uint16_t tag, uint16_t bits, const std::vector<uint8_t>& data) {
    // Starts from an empty written file, so the chunks stand in place. Then it rewrites the tag,
    // block align, bits and data size, and appends the data.
    std::vector<uint8_t> bytes = encodeFloatWav(std::vector<float>{}, 2, 48000);
    putU16(bytes, kFmtBody, tag);
    // Two channels of 16 bits give a 4-byte frame; of 24 bits, 6.
    putU16(bytes, kFmtBody + 12, static_cast<uint16_t>(2 * bits / 8));
    putU16(bytes, kFmtBody + 14, bits);
    putU32(bytes, kDataSize, static_cast<uint32_t>(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

// What an audio editor may save a loop as: integers scaled so that full scale is 1.0, 64-bit
// floats rounded to the nearest float.
TEST(FloatWav, ReadsIntegerSamplesAndDoublesAsFloats) {
    struct Case {
        const char* name;
        uint16_t tag;
        uint16_t bits;
        std::vector<uint8_t> data;
        std::vector<float> samples;
    };
    // Eight bytes per double; 0.1 must come back as the float nearest to it.
    std::vector<uint8_t> doubles(16);
    const double values[]{0.1, -1.5};
    std::memcpy(doubles.data(), values, 16);
    // 16-bit: 0x8000 is −32768 → −1.0, 0x7FFF → 32767/32768, and 0x4000 → 0.5. 24-bit: 0x800000 →
    // −1.0 and 0xFFFFFF → −1/8388608. 32-bit: 0x80000000 → −1.0 and 0xC0000000 → −0.5.
    const Case cases[]{
        {"16-bit",
         1,
         16,
         {0x00, 0x80, 0xFF, 0x7F, 0x00, 0x40, 0x00, 0x00},
         {-1.0f, 32767.0f / 32768.0f, 0.5f, 0.0f}},
        {"24-bit",
         1,
         24,
         {0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00},
         {-1.0f, -1.0f / 8388608.0f, 0.5f, 0.0f}},
        {"32-bit", 1, 32, {0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0xC0}, {-1.0f, -0.5f}},
        {"64-bit float", 3, 64, doubles, {0.1f, -1.5f}},
        {"an empty data chunk", 3, 32, {}, {}},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::optional<FloatWav> read =
            decodeFloatWav(wavOf(c.tag, c.bits, c.data), 100, error);
        ASSERT_TRUE(read) << c.name << ": " << error;
        EXPECT_EQ(read->channels, 2) << c.name;
        EXPECT_EQ(read->samples, c.samples) << c.name;
    }
}

struct BadFile {
    const char* name;
    void (*spoil)(std::vector<uint8_t>&);
    const char* error;
};

TEST(FloatWav, RefusesWhatIsNoFloatWavOfWholeFramesWithAReason) {
    const BadFile cases[]{
        {"not RIFF", [](auto& b) { b[0] = 'X'; }, "not a WAV file"},
        {"too short for a header", [](auto& b) { b.resize(10); }, "not a WAV file"},
        {"8-bit integer samples",
         [](auto& b) {
             putU16(b, kFmtBody, 1);
             putU16(b, kFmtBody + 14, 8);
         },
         "neither 16-, 24- or 32-bit integers nor 32- or 64-bit floats"},
        {"A-law samples", [](auto& b) { putU16(b, kFmtBody, 6); }, "neither"},
        {"16-bit float samples", [](auto& b) { putU16(b, kFmtBody + 14, 16); }, "neither"},
        {"no channels", [](auto& b) { putU16(b, kFmtBody + 2, 0); }, "no channels"},
        {"cut short", [](auto& b) { b.resize(b.size() - 5); }, "cut short"},
        {"half a frame",
         [](auto& b) {
             // Twelve data bytes are one and a half frames of 8 bytes.
             putU32(b, kDataSize, u32At(b, kDataSize) - 4);
             b.resize(b.size() - 4);
         },
         "inside a frame"},
        {"no data chunk", [](auto& b) { std::memcpy(&b[50], "junk", 4); }, "no data chunk"},
        {"data before fmt", [](auto& b) { std::memcpy(&b[12], "junk", 4); }, "before its fmt"},
        {"more samples than allowed",
         [](auto& b) {
             // Eleven mono samples exceed the limit of 10 passed below; every other case stays
             // within it.
             const std::vector<float> many(11, 0.0f);
             b = encodeFloatWav(many, 1, 44100);
         },
         "more than the 10"},
    };
    for (const BadFile& bad : cases) {
        // Each case spoils a fresh valid file: four samples, two channels, 16 data bytes.
        std::vector<uint8_t> bytes = encodeFloatWav(std::vector<float>{1, 2, 3, 4}, 2, 44100);
        bad.spoil(bytes);
        std::string error;
        EXPECT_FALSE(decodeFloatWav(bytes, 10, error)) << bad.name;
        // Only a fragment of the message is checked, so the wording around it may change.
        EXPECT_NE(error.find(bad.error), std::string::npos) << bad.name << ": " << error;
    }
}

}  // namespace
}  // namespace kestrune::lv2
