#include "host/audio/audio_file_reader.h"

#include <algorithm>
#include <sstream>
#include <string>

#include "host/audio/declared_length.h"
#include "host/common/host_error.h"

namespace kestrune {

namespace {

constexpr sf_count_t kChunkFrames = 16384;

std::string secondsText(int64_t frames, int32_t rate) {
    std::ostringstream text;
    text.precision(4);
    text << static_cast<double>(frames) / rate << " s";
    return text.str();
}

}  // namespace

AudioFileReader::AudioFileReader(std::filesystem::path file) : path(std::move(file)) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        throw HostError(path, std::filesystem::exists(path, error) ? "not an audio file"
                                                                     : "no such audio file");
    }
    this->file.reset(sf_open(path.c_str(), SFM_READ, &info));
    if (!this->file) {
        throw HostError(path, std::string("not an audio file that can be read (") +
                                  sf_strerror(nullptr) + ")");
    }
    if (info.channels < 1 || info.samplerate < 1) {
        throw HostError(path, "audio file without channels or sample rate");
    }
    interleaved.resize(static_cast<size_t>(kChunkFrames) * static_cast<size_t>(info.channels));
    headerFrames = framesTheHeaderDeclares(this->file.get(), info);
}

bool AudioFileReader::exhausted() {
    return chunkPosition >= chunkFrames && !refill();
}

int64_t AudioFileReader::read(float* const* channels, int64_t count) {
    const auto channelTotal = static_cast<size_t>(info.channels);
    int64_t done = 0;
    while (done < count && !exhausted()) {
        const int64_t frames = std::min(count - done, chunkFrames - chunkPosition);
        for (size_t ch = 0; ch < channelTotal; ++ch) {
            const float* from = interleaved.data() + static_cast<size_t>(chunkPosition) * channelTotal + ch;
            float* to = channels[ch] + done;
            for (int64_t frame = 0; frame < frames; ++frame) {
                to[frame] = from[static_cast<size_t>(frame) * channelTotal];
            }
        }
        chunkPosition += frames;
        done += frames;
    }
    framesRead += done;
    return done;
}

std::optional<std::string> AudioFileReader::shortfall() const {
    if (framesRead == 0) {
        return path.string() + ": holds no audio" +
               (headerFrames > 0 ? " (its header announces " + secondsText(headerFrames, info.samplerate) + ")" : "");
    }
    if (framesRead < headerFrames) {
        return path.string() + ": ends after " + secondsText(framesRead, info.samplerate) + ", before the " +
               secondsText(headerFrames, info.samplerate) + " its header announces: the file may be cut short";
    }
    return std::nullopt;
}

bool AudioFileReader::refill() {
    chunkFrames = std::max<sf_count_t>(sf_readf_float(file.get(), interleaved.data(), kChunkFrames), 0);
    chunkPosition = 0;
    if (chunkFrames == 0 && sf_error(file.get()) != SF_ERR_NO_ERROR) {
        throw HostError(path, std::string("cannot read audio: ") + sf_strerror(file.get()));
    }
    return chunkFrames > 0;
}

}  // namespace kestrune
