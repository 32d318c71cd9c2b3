/*
 * Reads a whole regular file into a string, or throws a HostError when it is missing, not a
 * regular file, too large, or unreadable. The size is checked with stat before opening and again
 * while reading, since the file can grow in between. FileDescriptor closes the descriptor on every
 * exit, whether by return or by throw.
 */
#include "host/common/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "host/common/host_error.h"

namespace kestrune {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : descriptor(fd) {}
    ~FileDescriptor() {
        if (descriptor >= 0) {
            close(descriptor);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return descriptor; }

private:
    int descriptor;
};

[[noreturn]] void failWithReason(const std::filesystem::path& path, const std::string& doing,
                                 int error) {
    throw HostError(path, doing + ": " + std::strerror(error));
}

}  // namespace

std::string readFileBytes(const std::filesystem::path& path, const std::string& what,
                          size_t largest) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        // ENOTDIR counts as missing too: in a path such as a/b where a is a regular file, there is
        // no such file.
        if (errno == ENOENT || errno == ENOTDIR) {
            throw HostError(path, "no such " + what);
        }
        failWithReason(path, "cannot read the " + what, errno);
    }
    if (!S_ISREG(status.st_mode)) {
        throw HostError(path, "not a " + what + (S_ISDIR(status.st_mode) ? " (a folder)" : ""));
    }
    // Refused before opening: with largest 1000, a 4096-byte file fails here without a single
    // read.
    if (static_cast<uintmax_t>(status.st_size) > largest) {
        throw HostError(path, "too large for a " + what + " (" + std::to_string(status.st_size) +
                                  " bytes; at most " + std::to_string(largest) + ")");
    }
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        failWithReason(path, "cannot open the " + what, errno);
    }
    std::string bytes;
    char chunk[65536];
    while (true) {
        const ssize_t count = read(file.get(), chunk, sizeof chunk);
        // A read interrupted by a signal is retried rather than reported.
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            failWithReason(path, "cannot read the " + what, errno);
        }
        if (count == 0) {
            return bytes;
        }
        bytes.append(chunk, static_cast<size_t>(count));
        // Checked after each chunk, so at most one 64 KiB chunk past the limit is held before the
        // error.
        if (bytes.size() > largest) {
            throw HostError(path, "too large for a " + what + " (more than " +
                                      std::to_string(largest) + " bytes)");
        }
    }
}

}  // namespace kestrune
