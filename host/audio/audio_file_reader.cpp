#include "host/audio/audio_file_reader.h"

#include <unistd.h>

#include <algorithm>
#include <string>

#include "host/audio/declared_length.h"
#include "host/audio/interleaving.h"
#include "host/common/host_error.h"
#include "host/common/seconds_text.h"

namespace kestrune {

namespace {

constexpr sf_count_t kChunkFrames = 16384;

std::string secondsText(int64_t frames, int32_t rate) {
    return plainSeconds(static_cast<double>(frames) / rate, 4) + " s";
}

// Why libsndfile would not open the file, as a user can act on it. FLAC needs to seek back
// to its header, which a pipe cannot; a WAV header with a rate of 0 leaves libsndfile's own
// words ("SF_INFO struct incomplete") meaningless.
std::string openProblem(const std::filesystem::path& path) {
    const std::string reason = sf_strerror(nullptr);
    if (path == "-" && reason.find("flac") != std::string::npos) {
        return "FLAC cannot be read from a pipe: pipe WAV instead (sox in.flac -t wav -) or give "
               "the file itself (-i in.flac)";
    }
    if (path != "-" && wavHeaderSampleRate(path) == 0u) {
        return "no sample rate: the WAV header gives 0 Hz";
    }
    return "not an audio file that can be read (" + reason + ")";
}

// A file, or a FIFO or device that streams one (`-i <(command)`); not a folder.
void checkIsReadable(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) {
        throw HostError(path, "no such audio file");
    }
    if (std::filesystem::is_directory(status)) {
        throw HostError(path, "not an audio file");
    }
}

}  // namespace

AudioFileReader::AudioFileReader(std::filesystem::path file) : path(std::move(file)) {
    if (path == "-") {
        this->file.reset(sf_open_fd(STDIN_FILENO, SFM_READ, &info, SF_FALSE));
    } else {
        checkIsReadable(path);
        this->file.reset(sf_open(path.c_str(), SFM_READ, &info));
    }
    if (!this->file) {
        throw HostError(path, openProblem(path));
    }
    if (info.channels < 1 || info.samplerate < 1) {
        throw HostError(path, "audio file without channels or sample rate");
    }
    interleaved.resize(static_cast<size_t>(kChunkFrames) * static_cast<size_t>(info.channels));
    // A stream (standard input, a FIFO) tells no length to compare with what it delivers.
    headerFrames = info.seekable ? framesTheHeaderDeclares(this->file.get(), info) : 0;
}

bool AudioFileReader::exhausted() { return chunkPosition >= chunkFrames && !refill(); }

int64_t AudioFileReader::read(float* const* channels, int64_t count) {
    const auto channelTotal = static_cast<size_t>(info.channels);
    int64_t done = 0;
    while (done < count && !exhausted()) {
        const int64_t frames = std::min(count - done, chunkFrames - chunkPosition);
        deinterleave(interleaved.data() + static_cast<size_t>(chunkPosition) * channelTotal,
                     channelTotal, channels, done, frames);
        chunkPosition += frames;
        done += frames;
    }
    framesRead += done;
    return done;
}

std::optional<std::string> AudioFileReader::shortfall() const {
    if (framesRead == 0) {
        return path.string() + ": holds no audio" +
               (headerFrames > 0
                    ? " (its header announces " + secondsText(headerFrames, info.samplerate) + ")"
                    : "");
    }
    if (framesRead < headerFrames) {
        return path.string() + ": ends after " + secondsText(framesRead, info.samplerate) +
               ", before the " + secondsText(headerFrames, info.samplerate) +
               " its header announces: the file may be cut short";
    }
    return std::nullopt;
}

bool AudioFileReader::refill() {
    chunkFrames =
        std::max<sf_count_t>(sf_readf_float(file.get(), interleaved.data(), kChunkFrames), 0);
    chunkPosition = 0;
    if (chunkFrames == 0 && sf_error(file.get()) != SF_ERR_NO_ERROR) {
        throw HostError(path, std::string("cannot read audio: ") + sf_strerror(file.get()));
    }
    return chunkFrames > 0;
}

}  // namespace kestrune
