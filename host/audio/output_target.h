// Where a render's output goes. A regular file (or a name not taken yet, or a symbolic link to
// either) is replaced through a ReplacingFile. A device, a FIFO or `-` (standard output) is
// written in place, as it streams, with no temporary file.
#pragma once

#include <filesystem>
#include <optional>

#include "host/audio/replacing_file.h"

namespace kestrune {

class OutputTarget {
public:
    // Opens the output; a FIFO waits here for its reader.
    explicit OutputTarget(std::filesystem::path path);
    ~OutputTarget();
    OutputTarget(const OutputTarget&) = delete;
    OutputTarget& operator=(const OutputTarget&) = delete;

    const std::filesystem::path& path() const { return given; }
    int descriptor() const { return file ? file->descriptor() : stream; }
    bool isStandardOutput() const { return given == "-"; }

    // Puts a replaced file in place; a stream has nothing to do.
    void commit();

private:
    std::filesystem::path given;
    std::optional<ReplacingFile> file;
    int stream = -1;
};

// True for `-`, devices and FIFOs: outputs written in place.
bool isStreamOutput(const std::filesystem::path& path);

}  // namespace kestrune
