/*
 * Finds the frame count an audio file's header declares by reading its chunks through libsndfile.
 * For WAV this is the data chunk's length divided by the bytes per frame; for AIFF it is the COMM
 * chunk's frame count. Otherwise it falls back to libsndfile's own count. Separately,
 * wavHeaderSampleRate walks a WAV file's RIFF chunks with a plain stream to find the rate in the
 * fmt chunk.
 */
#include "host/audio/declared_length.h"

#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

namespace kestrune {

namespace {

constexpr uint32_t kNoLength = 0xFFFFFFFF;

uint32_t littleEndian32(const unsigned char* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Bytes of one sample of the file's sample format, or 0 for formats without a fixed size.
int64_t bytesPerSample(int format) {
    // Only the sample-format bits matter here, so the container bits are masked off.
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW: return 1;
    case SF_FORMAT_PCM_16: return 2;
    case SF_FORMAT_PCM_24: return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT: return 4;
    case SF_FORMAT_DOUBLE: return 8;
    default: return 0;
    }
}

struct FoundChunk {
    SF_CHUNK_ITERATOR* iterator;  // owned by the open file
    uint32_t length;
};

// The file's first chunk named `id`, when it has one.
std::optional<FoundChunk> findChunk(SNDFILE* file, const char* id) {
    SF_CHUNK_INFO chunk{};
    // strncpy leaves the last byte of the zeroed id as its terminator, and id_size gives
    // libsndfile the name's length.
    std::strncpy(chunk.id, id, sizeof chunk.id - 1);
    chunk.id_size = static_cast<unsigned>(std::strlen(id));
    SF_CHUNK_ITERATOR* found = sf_get_chunk_iterator(file, &chunk);
    if (found == nullptr || sf_get_chunk_size(found, &chunk) != SF_ERR_NO_ERROR) {
        return std::nullopt;
    }
    return FoundChunk{found, chunk.datalen};
}

std::vector<unsigned char> chunkBytes(const FoundChunk& found) {
    // On a failed read the vector is emptied, which aiffFrames treats as having no count.
    std::vector<unsigned char> data(found.length);
    SF_CHUNK_INFO chunk{};
    chunk.datalen = found.length;
    chunk.data = data.data();
    if (sf_get_chunk_data(found.iterator, &chunk) != SF_ERR_NO_ERROR) {
        data.clear();
    }
    return data;
}

std::optional<int64_t> wavDataFrames(SNDFILE* file, const SF_INFO& info) {
    const int64_t frameBytes = bytesPerSample(info.format) * info.channels;
    const std::optional<FoundChunk> data = findChunk(file, "data");
    if (frameBytes == 0 || !data || data->length == 0 || data->length == kNoLength) {
        return std::nullopt;
    }
    // Integer division drops a partial frame: 1001 bytes of 16-bit stereo, at 4 bytes per frame,
    // give 250 frames.
    return data->length / frameBytes;
}

// The COMM chunk: channels (2 bytes), then the frame count (4 bytes, big-endian).
std::optional<int64_t> aiffFrames(SNDFILE* file) {
    const std::optional<FoundChunk> comm = findChunk(file, "COMM");
    const std::vector<unsigned char> bytes =
        comm ? chunkBytes(*comm) : std::vector<unsigned char>();
    // Six bytes cover the two channel bytes and the four-byte count; a shorter or unreadable chunk
    // gives none.
    if (bytes.size() < 6) {
        return std::nullopt;
    }
    const unsigned char* count = bytes.data() + 2;
    return int64_t{count[0]} << 24 | int64_t{count[1]} << 16 | int64_t{count[2]} << 8 |
           int64_t{count[3]};
}

}  // namespace

int64_t framesTheHeaderDeclares(SNDFILE* file, const SF_INFO& info) {
    std::optional<int64_t> declared;
    switch (info.format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX: declared = wavDataFrames(file, info); break;
    case SF_FORMAT_AIFF: declared = aiffFrames(file); break;
    default: break;
    }
    // Other containers, and WAV or AIFF files without a usable length, take libsndfile's count.
    return declared.value_or(info.frames);
}

std::optional<uint32_t> wavHeaderSampleRate(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    char header[12];
    // Bytes 4 to 7 hold the RIFF size, which is skipped; only the two tags are compared.
    if (!file.read(header, sizeof header) || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    // Chunks follow one another, each an id, a little-endian length and its (even) bytes.
    for (int chunks = 0; chunks < 64; ++chunks) {
        unsigned char chunk[8];
        if (!file.read(reinterpret_cast<char*>(chunk), sizeof chunk)) {
            return std::nullopt;
        }
        const uint32_t length = littleEndian32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char format[8];
            if (length < sizeof format ||
                !file.read(reinterpret_cast<char*>(format), sizeof format)) {
                return std::nullopt;
            }
            // In the fmt chunk the rate follows the 2-byte format tag and the 2-byte channel
            // count, so it sits at offset 4.
            return littleEndian32(format + 4);
        }
        // A chunk's bytes are padded to an even count, so a length of 7 skips 8 bytes.
        file.seekg(static_cast<std::streamoff>(length + (length & 1u)), std::ios::cur);
    }
    return std::nullopt;
}

}  // namespace kestrune
