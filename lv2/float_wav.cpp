/*
 * Builds and parses RIFF/WAVE byte images for the loop. encodeFloatWav writes a fixed header
 * through ByteWriter, which appends little-endian fields to a vector reserved up front, then
 * copies the float samples as they lie in memory. decodeFloatWav walks the chunks from offset 12,
 * keeps the latest fmt chunk it has read through readFormat, and at the first data chunk either
 * copies 32-bit floats straight or hands the bytes to convertSamples, which picks a per-sample
 * lambda by tag and bit depth. A data chunk must come after a fmt chunk; chunks with other tags
 * are stepped over.
 */
#include "lv2/float_wav.h"

#include <array>
#include <bit>
#include <cstring>

namespace kestrune::lv2 {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
// This tag marks the extensible form, whose real tag readFormat takes from the sub-format.
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr uint16_t kBitsPerSample = 32;
// These two describe the written form only; the reader takes its sample size from the fmt chunk.
constexpr size_t kBytesPerSample = 4;
// The PCM and float sub-formats of WAVE_FORMAT_EXTENSIBLE, after their first two bytes (the
// format tag), which they share.
constexpr std::array<uint8_t, 14> kFloatSubFormatTail{0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                      0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

static_assert(std::endian::native == std::endian::little,
              "WAV samples are little-endian; this build copies them as they lie in memory");

// The capacity given by encodeFloatWav is the exact file size, so no append reallocates; take()
// moves the vector out, leaving the writer spent.
class ByteWriter {
public:
    explicit ByteWriter(size_t capacity) { bytes.reserve(capacity); }
    void tag(const char (&name)[5]) { bytes.insert(bytes.end(), name, name + 4); }
    void u16(uint16_t value) { little(value, 2); }
    void u32(uint32_t value) { little(value, 4); }
    void raw(const void* data, size_t size) {
        const auto* const first = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), first, first + size);
    }
    std::vector<uint8_t> take() { return std::move(bytes); }

private:
    // Writes the low `size` bytes of value, least significant first: u16(0x0102) appends 02 and
    // then 01.
    void little(uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        }
    }
    std::vector<uint8_t> bytes;
};

uint16_t readU16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

uint32_t readU32(const uint8_t* at) {
    return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

bool tagIs(const uint8_t* at, const char (&name)[5]) { return std::memcmp(at, name, 4) == 0; }

struct Format {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bits = 0;
};

// Reads tag, channels, rate and bits from their fixed offsets 0, 2, 4 and 14 in the chunk body;
// the byte rate and block align at 8 and 12 are not checked.
std::optional<Format> readFormat(std::span<const uint8_t> body, std::string& error) {
    if (body.size() < 16) {
        error = "its fmt chunk is too short";
        return std::nullopt;
    }
    Format format{readU16(&body[0]), readU16(&body[2]), readU32(&body[4]), readU16(&body[14])};
    // The extensible form needs 40 bytes: its sub-format starts at 24, two tag bytes followed by
    // the 14 compared here. On a match the tag becomes the sub-format's own, so extensible PCM and
    // float take the plain paths; any other sub-format leaves the extensible tag, which the test
    // below refuses.
    if (format.tag == kFormatExtensible && body.size() >= 40 &&
        std::memcmp(&body[26], kFloatSubFormatTail.data(), kFloatSubFormatTail.size()) == 0) {
        format.tag = readU16(&body[24]);
    }
    const bool pcm =
        format.tag == kFormatPcm && (format.bits == 16 || format.bits == 24 || format.bits == 32);
    const bool floats = format.tag == kFormatFloat && (format.bits == 32 || format.bits == 64);
    if (!pcm && !floats) {
        error = "its samples are neither 16-, 24- or 32-bit integers nor 32- or 64-bit floats";
        return std::nullopt;
    }
    // Zero channels would make the frame size 0, which decodeFloatWav divides by.
    if (format.channels == 0) {
        error = "it has no channels";
        return std::nullopt;
    }
    return format;
}

// Every sample of the data as a float, `convert` taking one sample's bytes.
template <typename Convert>
void convertSamples(const uint8_t* data, size_t sampleBytes, size_t count, float* samples,
                    Convert convert) {
    // sampleBytes is the stride between consecutive interleaved samples, so each is read once, in
    // order.
    for (size_t i = 0; i < count; ++i) {
        samples[i] = convert(data + i * sampleBytes);
    }
}

// The samples of any other format than 32-bit floats: integers scaled so that full scale is
// 1.0, 64-bit floats rounded.
void convertSamples(const uint8_t* data, const Format& format, size_t count, float* samples) {
    // With the float tag only 64-bit samples reach this branch, as decodeFloatWav copies 32-bit
    // floats itself.
    if (format.tag == kFormatFloat) {
        convertSamples(data, 8, count, samples, [](const uint8_t* at) {
            double value = 0.0;
            std::memcpy(&value, at, sizeof value);
            return static_cast<float>(value);
        });
    } else if (format.bits == 16) {
        convertSamples(data, 2, count, samples, [](const uint8_t* at) {
            // Dividing by 32768 maps -32768 to exactly -1.0 and 32767 to just under 1.0.
            return static_cast<float>(static_cast<int16_t>(readU16(at))) / 32768.0f;
        });
    } else if (format.bits == 24) {
        convertSamples(data, 3, count, samples, [](const uint8_t* at) {
            // The three bytes go into the top of a 32-bit word so the sign bit lands in bit 31;
            // dividing by 256 brings the value down with its sign kept, so bytes 00 00 80 give
            // -8388608 and then -1.0.
            const auto value = static_cast<int32_t>(uint32_t{at[0]} << 8 | uint32_t{at[1]} << 16 |
                                                    uint32_t{at[2]} << 24) /
                               256;
            return static_cast<float>(value) / 8388608.0f;
        });
    } else {
        convertSamples(data, 4, count, samples, [](const uint8_t* at) {
            // The quotient is taken in double and only then rounded to float.
            return static_cast<float>(static_cast<double>(static_cast<int32_t>(readU32(at))) /
                                      2147483648.0);
        });
    }
}

}  // namespace

std::vector<uint8_t> encodeFloatWav(std::span<const float> samples, int32_t channels,
                                    uint32_t sampleRate) {
    // For 1000 stereo frames, 2000 samples: dataBytes 8000, frameBytes 8, frames 1000.
    const auto dataBytes = static_cast<uint32_t>(samples.size() * kBytesPerSample);
    const auto frameBytes = static_cast<uint16_t>(channels * static_cast<int32_t>(kBytesPerSample));
    const auto frames = static_cast<uint32_t>(samples.size() / static_cast<size_t>(channels));
    // The bytes after the RIFF size field: WAVE (4), the fmt header and its 18-byte body, the fact
    // header and its 4-byte body, the data header; 50 in all, so a file is 58 + dataBytes bytes.
    constexpr uint32_t kHeaderBytes = 4 + (8 + 18) + (8 + 4) + 8;
    ByteWriter out(8 + kHeaderBytes + dataBytes);
    out.tag("RIFF");
    out.u32(kHeaderBytes + dataBytes);
    out.tag("WAVE");
    out.tag("fmt ");
    // The 16 bytes of the plain fmt body plus the 2-byte extension size written as 0 below.
    out.u32(18);
    out.u16(kFormatFloat);
    out.u16(static_cast<uint16_t>(channels));
    out.u32(sampleRate);
    // The byte rate: at 48000 Hz in stereo, 48000 × 8 = 384000.
    out.u32(sampleRate * frameBytes);
    out.u16(frameBytes);
    out.u16(kBitsPerSample);
    out.u16(0);  // no extension
    // The fact chunk holds the number of frames.
    out.tag("fact");
    out.u32(4);
    out.u32(frames);
    out.tag("data");
    out.u32(dataBytes);
    out.raw(samples.data(), dataBytes);
    return out.take();
}

std::optional<FloatWav> decodeFloatWav(std::span<const uint8_t> bytes, size_t maxSamples,
                                       std::string& error) {
    // Twelve bytes hold RIFF, its size field and WAVE; the size field itself is not compared with
    // the file's length.
    if (bytes.size() < 12 || !tagIs(&bytes[0], "RIFF") || !tagIs(&bytes[8], "WAVE")) {
        error = "it is not a WAV file";
        return std::nullopt;
    }
    std::optional<Format> format;
    size_t offset = 12;
    // Each pass needs a whole 8-byte chunk header; a trailing fragment shorter than that ends the
    // walk.
    while (offset + 8 <= bytes.size()) {
        const uint32_t size = readU32(&bytes[offset + 4]);
        const size_t bodyStart = offset + 8;
        const size_t available = bytes.size() - bodyStart;
        if (tagIs(&bytes[offset], "fmt ")) {
            // A fmt chunk that declares more than the file holds is read from what is there, and
            // readFormat then judges its length.
            format = readFormat(bytes.subspan(bodyStart, std::min<size_t>(size, available)), error);
            if (!format) {
                return std::nullopt;
            }
        } else if (tagIs(&bytes[offset], "data")) {
            if (!format) {
                error = "its data chunk comes before its fmt chunk";
                return std::nullopt;
            }
            if (size > available) {
                error = "it is cut short: its data chunk holds " + std::to_string(available) +
                        " of " + std::to_string(size) + " bytes";
                return std::nullopt;
            }
            // readFormat lets through only 16, 24, 32 and 64 bits and at least one channel, so
            // frameBytes is never 0.
            const size_t sampleBytes = format->bits / 8u;
            const size_t frameBytes = size_t{format->channels} * sampleBytes;
            // Stereo 16-bit has 4-byte frames: a 10-byte chunk ends inside its third frame and is
            // refused.
            if (size % frameBytes != 0) {
                error = "its data chunk ends inside a frame";
                return std::nullopt;
            }
            const size_t count = size / sampleBytes;
            // The count is checked before the vector below is made, so an oversized file allocates
            // nothing.
            if (count > maxSamples) {
                error = "it holds " + std::to_string(count) + " samples, more than the " +
                        std::to_string(maxSamples) + " a loop can have";
                return std::nullopt;
            }
            FloatWav wav{format->channels, format->sampleRate, std::vector<float>(count)};
            if (count == 0) {
                return wav;
            }
            // 32-bit floats are copied byte for byte, every bit pattern passing unchanged.
            if (format->tag == kFormatFloat && format->bits == kBitsPerSample) {
                std::memcpy(wav.samples.data(), &bytes[bodyStart], size);
            } else {
                convertSamples(&bytes[bodyStart], *format, count, wav.samples.data());
            }
            return wav;
        }
        // An unknown chunk that runs past the end stops the walk, leaving the error below to say
        // which chunk was never found.
        if (size > available) {
            break;
        }
        // An odd-sized chunk is followed by a pad byte: a 5-byte chunk at 12 moves offset to 12 +
        // 8 + 6 = 26.
        offset = bodyStart + size + (size & 1u);
    }
    // Reached only when the bytes ran out before any data chunk, since the data branch always
    // returns.
    error = format ? "it has no data chunk" : "it has no fmt chunk";
    return std::nullopt;
}

}  // namespace kestrune::lv2
