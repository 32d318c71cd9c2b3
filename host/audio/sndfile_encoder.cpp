/*
 * Opens a libsndfile writer on a descriptor owned elsewhere, writes interleaved frames through it
 * and closes it in finish. Each failure becomes a HostError that names the file.
 */
#include "host/audio/sndfile_encoder.h"

#include <cerrno>
#include <string>

#include "host/common/host_error.h"

namespace kestrune {

SndfileEncoder::SndfileEncoder(int descriptor, std::filesystem::path fileName,
                               const OutputFormat& format, int32_t sampleRate, size_t channels)
    : name(std::move(fileName)) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = static_cast<int>(channels);
    info.format = sndfileFormat(format);
    // errno is cleared before each libsndfile call so that sndfileProblem gives a system reason
    // only when this call set one.
    errno = 0;
    // SF_FALSE keeps libsndfile from closing the descriptor, which stays with its owner.
    file.reset(sf_open_fd(descriptor, SFM_WRITE, &info, SF_FALSE));
    if (!file) {
        throw HostError(name, "cannot write audio: " +
                                  sndfileProblem(nullptr, errno, "the format cannot be opened"));
    }
    // No PEAK chunk: it carries a time stamp, and the same render should give the same bytes.
    sf_command(file.get(), SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
}

void SndfileEncoder::writeFloats(const float* interleaved, int64_t frames) {
    errno = 0;
    check(sf_writef_float(file.get(), interleaved, frames), frames);
}

void SndfileEncoder::writeIntegers(const int32_t* interleaved, int64_t frames) {
    errno = 0;
    check(sf_writef_int(file.get(), interleaved, frames), frames);
}

void SndfileEncoder::finish() {
    errno = 0;
    // Released first so that the SndfilePointer does not close the file a second time; after
    // finish the pointer is empty and no write may follow.
    const int status = sf_close(file.release());
    if (status != SF_ERR_NO_ERROR) {
        throw HostError(name, std::string("cannot finish writing the audio file: ") +
                                  sf_error_number(status));
    }
}

void SndfileEncoder::check(sf_count_t written, int64_t frames) {
    if (written != frames) {
        throw HostError(name, "cannot write audio: " +
                                  sndfileProblem(file.get(), errno, "the encoder took no more"));
    }
}

}  // namespace kestrune
