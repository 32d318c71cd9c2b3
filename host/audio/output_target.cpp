/*
 * Opens the place a render writes to: a temporary ReplacingFile for a regular or new file, or a
 * descriptor on the stream itself, and hands out one descriptor either way.
 */
#include "host/audio/output_target.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "host/common/host_error.h"

namespace kestrune {

bool isStreamOutput(const std::filesystem::path& path) {
    if (path == "-") {
        return true;
    }
    std::error_code error;
    // status follows links, so a link to a device counts as a stream; a missing name fails exists
    // and is written as a new file.
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    return std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
           !std::filesystem::is_directory(status);
}

OutputTarget::OutputTarget(std::filesystem::path path) : given(std::move(path)) {
    if (!isStreamOutput(given)) {
        file.emplace(given);
        return;
    }
    // Standard output gets a descriptor of its own, so that fd 1 may be pointed elsewhere while a
    // plug-in prints.
    stream = isStandardOutput() ? fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3)
                                : open(given.c_str(), O_WRONLY | O_CLOEXEC);
    if (stream < 0) {
        throw HostError(given, std::string("cannot open for writing: ") + std::strerror(errno));
    }
}

// Closes only the descriptor opened here; a ReplacingFile closes its own.
OutputTarget::~OutputTarget() {
    if (stream >= 0) {
        close(stream);
    }
}

void OutputTarget::commit() {
    if (file) {
        file->commit();
    }
}

}  // namespace kestrune
