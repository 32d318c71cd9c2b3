/*
 * Writes WAV files directly: a fixed-size header, then raw interleaved samples, then a pad byte
 * when the data is odd in length. On a seekable descriptor the header is first written with no
 * data and rewritten in finish with the counted bytes. On a pipe the first header carries
 * kUnknownDataSize and stays. wavHeader switches to RF64 once the RIFF size passes the caller's
 * limit, and because it emits the same byte count either way, the rewrite lands exactly over the
 * first header.
 */
#include "host/audio/wav_encoder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "host/common/host_error.h"

namespace kestrune {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint32_t kDs64Size =
    28;  // RIFF size, data size, frame count (64 bits each), table length
// The data size sox writes where it cannot seek back to put the real one: "not known".
constexpr uint32_t kUnknownDataSize = 0x7FFFF000u;

// Collects header bytes in order, with numbers little-endian as WAV stores them.
class HeaderBytes {
public:
    void text(const char* fourCharacters) {
        bytes.insert(bytes.end(), fourCharacters, fourCharacters + 4);
    }
    void u16(uint64_t value) { little(value, 2); }
    void u32(uint64_t value) { little(value, 4); }
    void u64(uint64_t value) { little(value, 8); }
    std::vector<unsigned char> take() { return std::move(bytes); }

private:
    // Low byte first: u16(0x0102) appends 02 01.
    void little(uint64_t value, int count) {
        for (int i = 0; i < count; ++i) {
            bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
        }
    }
    std::vector<unsigned char> bytes;
};

bool isFloat(const WavShape& shape) { return shape.samples == SampleType::float32; }

// 24-bit stereo gives 2 * 3 = 6 bytes per frame.
uint32_t bytesPerFrame(const WavShape& shape) {
    return static_cast<uint32_t>(shape.channels) * static_cast<uint32_t>(bitsOf(shape.samples) / 8);
}

}  // namespace

size_t wavHeaderSize(const WavShape& shape) {
    // RIFF/WAVE 12, ds64 or JUNK 8 + 28, fmt 8 + 16 (for float, 2 more fmt bytes and a 12-byte
    // fact chunk), data header 8: always 80 bytes for integers and 94 for float.
    return 12 + (8 + kDs64Size) + (isFloat(shape) ? 8 + 18 + 12 : 8 + 16) + 8;
}

std::vector<unsigned char> wavHeader(const WavShape& shape, std::optional<uint64_t> dataBytes,
                                     uint64_t riffSizeLimit) {
    const uint64_t data = dataBytes.value_or(kUnknownDataSize);
    // The RIFF size counts everything after its first 8 bytes, including a pad byte for odd data.
    // 1000 bytes of stereo float give 94 - 8 + 1000 = 1086, and 1000 / 8 = 125 frames.
    const uint64_t riffSize = wavHeaderSize(shape) - 8 + data + data % 2;
    const uint64_t frames = data / bytesPerFrame(shape);
    const bool rf64 = riffSize > riffSizeLimit;
    HeaderBytes header;
    header.text(rf64 ? "RF64" : "RIFF");
    header.u32(rf64 ? 0xFFFFFFFFu : riffSize);
    header.text("WAVE");
    // JUNK holds the same 28 bytes as ds64, so a header that grows into RF64 keeps its size and
    // the data does not move.
    header.text(rf64 ? "ds64" : "JUNK");
    header.u32(kDs64Size);
    header.u64(rf64 ? riffSize : 0);
    header.u64(rf64 ? data : 0);
    header.u64(rf64 ? frames : 0);
    header.u32(0);
    header.text("fmt ");
    header.u32(isFloat(shape) ? 18 : 16);
    header.u16(isFloat(shape) ? kFormatFloat : kFormatPcm);
    header.u16(static_cast<uint64_t>(shape.channels));
    header.u32(static_cast<uint64_t>(shape.sampleRate));
    header.u32(static_cast<uint64_t>(shape.sampleRate) * bytesPerFrame(shape));
    header.u16(bytesPerFrame(shape));
    header.u16(static_cast<uint64_t>(bitsOf(shape.samples)));
    if (isFloat(shape)) {
        header.u16(0);  // no extension
        header.text("fact");
        header.u32(4);
        header.u32(rf64 ? 0xFFFFFFFFu : frames);
    }
    header.text("data");
    // In RF64 the 32-bit sizes are set to all ones and the real sizes sit in ds64.
    header.u32(rf64 ? 0xFFFFFFFFu : data);
    return header.take();
}

// seekable is true only when lseek to the start succeeds, which a pipe or FIFO refuses; on a file
// it also puts the write position at the start.
WavEncoder::WavEncoder(int output, std::filesystem::path fileName, const WavShape& wavShape,
                       uint64_t limit)
    : descriptor(output), name(std::move(fileName)), shape(wavShape), riffSizeLimit(limit),
      seekable(lseek(output, 0, SEEK_SET) == 0) {
    // Where the length is not known yet, the header is written as it will stay.
    const std::vector<unsigned char> header =
        wavHeader(shape, seekable ? std::optional<uint64_t>(0) : std::nullopt, riffSizeLimit);
    writeBytes(header.data(), header.size());
}

void WavEncoder::writeFloats(const float* interleaved, int64_t frames) {
    const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(shape.channels);
    writeBytes(reinterpret_cast<const unsigned char*>(interleaved), count * sizeof(float));
    dataBytes += count * sizeof(float);
}

// Little-endian, the highest `bits` of each value.
void WavEncoder::writeIntegers(const int32_t* interleaved, int64_t frames) {
    const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(shape.channels);
    const int width = bitsOf(shape.samples) / 8;
    packed.resize(count * static_cast<size_t>(width));
    unsigned char* to = packed.data();
    for (size_t i = 0; i < count; ++i) {
        const auto value = static_cast<uint32_t>(interleaved[i]);
        // Writes the value's high bytes, lowest of them first: at 24 bits, 0x12345600 is written
        // as 56 34 12.
        for (int byte = 4 - width; byte < 4; ++byte) {
            *to++ = static_cast<unsigned char>(value >> (8 * byte));
        }
    }
    writeBytes(packed.data(), packed.size());
    dataBytes += packed.size();
}

void WavEncoder::finish() {
    // The pad byte keeps the data chunk even in length; it is not added to dataBytes, because
    // wavHeader derives it from the parity.
    if (dataBytes % 2 != 0) {
        const unsigned char pad = 0;
        writeBytes(&pad, 1);
    }
    if (!seekable) {
        return;
    }
    const std::vector<unsigned char> header = wavHeader(shape, dataBytes, riffSizeLimit);
    if (pwrite(descriptor, header.data(), header.size(), 0) !=
        static_cast<ssize_t>(header.size())) {
        throw HostError(name, std::string("cannot write the WAV header: ") + std::strerror(errno));
    }
}

void WavEncoder::writeBytes(const unsigned char* bytes, size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(descriptor, bytes, count);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A return of 0 would loop forever, so it is taken as a failure too; a short write just
        // advances and goes round again.
        if (written <= 0) {
            throw HostError(name, std::string("cannot write audio: ") +
                                      (written < 0 ? std::strerror(errno) : "nothing was written"));
        }
        bytes += written;
        count -= static_cast<size_t>(written);
    }
}

}  // namespace kestrune
