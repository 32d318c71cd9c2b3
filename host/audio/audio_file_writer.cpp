/*
 * Builds a writer that works a chunk at a time. The constructor checks that the format can hold
 * the rate and channel count, then picks the WAV encoder or the libsndfile one. write interleaves
 * the channel arrays into a buffer of kChunkFrames frames and flushes each full one. flush cleans
 * the samples through the converter and hands them to the encoder as integers or as floats. finish
 * flushes the partial last chunk and lets the encoder complete the file.
 */
#include "host/audio/audio_file_writer.h"

#include <algorithm>
#include <string>

#include "host/audio/interleaving.h"
#include "host/audio/sndfile_encoder.h"
#include "host/audio/wav_encoder.h"
#include "host/common/host_error.h"

namespace kestrune {

namespace {

constexpr int64_t kChunkFrames = 16384;

void checkShape(const std::filesystem::path& target, const OutputFormat& format, int32_t sampleRate,
                size_t channels) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = static_cast<int>(channels);
    info.format = sndfileFormat(format);
    // WAV is exempt from sf_format_check because it goes through WavEncoder rather than
    // libsndfile. The rate and the range of 1 to 65535 channels are checked for every container.
    if (sampleRate < 1 || channels < 1 || channels > 65535 ||
        (format.container != Container::wav && !sf_format_check(&info))) {
        throw HostError(target, "this format cannot hold " + std::to_string(channels) +
                                    " channels at " + std::to_string(sampleRate) + " Hz");
    }
}

std::unique_ptr<FrameEncoder> encoderFor(const OutputTarget& target, const OutputFormat& format,
                                         int32_t sampleRate, size_t channels) {
    checkShape(target.path(), format, sampleRate, channels);
    if (format.container == Container::wav) {
        return std::make_unique<WavEncoder>(
            target.descriptor(), target.path(),
            WavShape{sampleRate, static_cast<int>(channels), format.samples});
    }
    return std::make_unique<SndfileEncoder>(target.descriptor(), target.path(), format, sampleRate,
                                            channels);
}

}  // namespace

AudioFileWriter::AudioFileWriter(const OutputTarget& target, const OutputFormat& outputFormat,
                                 int32_t sampleRate, size_t channels)
    : format(outputFormat), channelTotal(channels),
      encoder(encoderFor(target, outputFormat, sampleRate, channels)),
      converter(outputFormat.samples), interleaved(static_cast<size_t>(kChunkFrames) * channels),
      integers(isInteger(outputFormat.samples) ? interleaved.size() : 0) {}

void AudioFileWriter::write(const float* const* channels, int64_t count) {
    for (int64_t done = 0; done < count;) {
        // Takes only what fits in the buffer: starting at pending 0, a write of 20000 frames fills
        // and flushes one chunk of 16384, then leaves 3616 pending.
        const int64_t frames = std::min(count - done, kChunkFrames - pending);
        interleave(channels, done, channelTotal,
                   interleaved.data() + static_cast<size_t>(pending) * channelTotal, frames);
        pending += frames;
        done += frames;
        if (pending == kChunkFrames) {
            flush();
        }
    }
}

void AudioFileWriter::finish() {
    flush();
    encoder->finish();
}

void AudioFileWriter::flush() {
    // A finish right after a full chunk was flushed finds nothing pending and writes nothing.
    if (pending == 0) {
        return;
    }
    const std::span<float> samples(interleaved.data(), static_cast<size_t>(pending) * channelTotal);
    converter.clean(samples);
    if (isInteger(format.samples)) {
        converter.toIntegers(samples, integers);
        encoder->writeIntegers(integers.data(), pending);
    } else {
        encoder->writeFloats(interleaved.data(), pending);
    }
    pending = 0;
}

}  // namespace kestrune
