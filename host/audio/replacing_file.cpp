#include "host/audio/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "host/common/host_error.h"

namespace kestrune {

namespace {

constexpr int kMostLinksFollowed = 40;

std::filesystem::path folderOf(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// The file at the end of a chain of symbolic links (which may not exist yet).
std::filesystem::path followLinks(std::filesystem::path path) {
    std::error_code error;
    for (int i = 0; i < kMostLinksFollowed && std::filesystem::is_symlink(path, error); ++i) {
        const std::filesystem::path link = std::filesystem::read_symlink(path, error);
        if (error) {
            break;
        }
        path = link.is_absolute() ? link : folderOf(path) / link;
    }
    return path;
}

// mkstemp makes the file private: give it the bits of the file it replaces, or those a newly
// created file would get.
void applyPermissions(int descriptor, const std::filesystem::path& replaced) {
    struct stat existing {};
    if (stat(replaced.c_str(), &existing) == 0) {
        fchmod(descriptor, existing.st_mode & 07777);
        // Only root may give a file to another owner; anyone else keeps the file as their own.
        if (fchown(descriptor, existing.st_uid, existing.st_gid) != 0) {
            fchmod(descriptor, existing.st_mode & 0777);
        }
        return;
    }
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, static_cast<mode_t>(0666 & ~mask));
}

}  // namespace

ReplacingFile::ReplacingFile(std::filesystem::path targetFile)
    : target(std::move(targetFile)), replaced(followLinks(target)) {
    const std::filesystem::path folder = folderOf(replaced);
    // Appended, not `"." + name`: g++ 12 at -O3 reports a false -Wrestrict inside that operator+.
    std::string pattern =
        (folder / std::string(".").append(replaced.filename().string()).append(".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    temporaryDescriptor = mkostemp(name.data(), O_CLOEXEC);
    if (temporaryDescriptor < 0) {
        throw HostError(target, std::string("cannot write in ") + folder.string() + ": " +
                                    std::strerror(errno));
    }
    applyPermissions(temporaryDescriptor, replaced);
    temporary = name.data();
}

ReplacingFile::~ReplacingFile() {
    close(temporaryDescriptor);
    if (!committed) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
    }
}

void ReplacingFile::commit() {
    std::error_code error;
    std::filesystem::rename(temporary, replaced, error);
    if (error) {
        throw HostError(target, "cannot put the file in place: " + error.message());
    }
    committed = true;
}

}  // namespace kestrune
