#include "host/audio/declared_length.h"

#include <cstring>
#include <optional>
#include <vector>

namespace kestrune {

namespace {

constexpr uint32_t kNoLength = 0xFFFFFFFF;

// Bytes of one sample of the file's sample format, or 0 for formats without a fixed size.
int64_t bytesPerSample(int format) {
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
    std::strncpy(chunk.id, id, sizeof chunk.id - 1);
    chunk.id_size = static_cast<unsigned>(std::strlen(id));
    SF_CHUNK_ITERATOR* found = sf_get_chunk_iterator(file, &chunk);
    if (found == nullptr || sf_get_chunk_size(found, &chunk) != SF_ERR_NO_ERROR) {
        return std::nullopt;
    }
    return FoundChunk{found, chunk.datalen};
}

std::vector<unsigned char> chunkBytes(const FoundChunk& found) {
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
    return data->length / frameBytes;
}

// The COMM chunk: channels (2 bytes), then the frame count (4 bytes, big-endian).
std::optional<int64_t> aiffFrames(SNDFILE* file) {
    const std::optional<FoundChunk> comm = findChunk(file, "COMM");
    const std::vector<unsigned char> bytes =
        comm ? chunkBytes(*comm) : std::vector<unsigned char>();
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
    return declared.value_or(info.frames);
}

}  // namespace kestrune
