/*
 * Reads a whole audio file into memory through AudioFileReader and readAll. Writes a buffer
 * through AudioFileWriter into an OutputTarget, committing only after the writer finishes.
 */
#include "host/audio/audio_file.h"

#include "host/audio/audio_file_reader.h"
#include "host/audio/audio_file_writer.h"
#include "host/audio/memory_audio.h"

namespace kestrune {

AudioBuffer readAudioFile(const std::filesystem::path& path) {
    AudioFileReader reader(path);
    return readAll(reader);
}

void writeAudioFile(const std::filesystem::path& path, const AudioBuffer& audio,
                    std::optional<int> bits) {
    const OutputFormat format = outputFormatFor(path, bits);
    OutputTarget target(path);
    AudioFileWriter writer(target, format, audio.sampleRate, audio.channels.size());
    std::vector<const float*> channels;
    for (const auto& channel : audio.channels) {
        channels.push_back(channel.data());
    }
    writer.write(channels.data(), audio.frames());
    // finish must come before commit, since it flushes the last partial chunk and completes the
    // file.
    writer.finish();
    target.commit();
}

}  // namespace kestrune
