#include "host/audio/output_path_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>

#include "host/audio/output_target.h"
#include "host/common/host_error.h"

namespace kestrune {

namespace {

// Also true for two names of one file (a link, "./x" and "x"). `-` is no file.
bool samePath(const std::filesystem::path& a, const std::filesystem::path& b) {
    if (a == "-" || b == "-") {
        return false;
    }
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error)) {
        return true;
    }
    std::error_code errorA;
    std::error_code errorB;
    const std::filesystem::path canonicalA = std::filesystem::weakly_canonical(a, errorA);
    const std::filesystem::path canonicalB = std::filesystem::weakly_canonical(b, errorB);
    if (errorA || errorB) {
        return a.lexically_normal() == b.lexically_normal();
    }
    return canonicalA == canonicalB;
}

bool isAnyOf(const std::filesystem::path& path, const std::vector<std::filesystem::path>& others) {
    return std::any_of(others.begin(), others.end(),
                       [&](const std::filesystem::path& other) { return samePath(path, other); });
}

void checkFolderExists(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path();
    std::error_code error;
    if (folder.empty() || std::filesystem::is_directory(folder, error)) {
        return;
    }
    if (std::filesystem::exists(folder, error)) {
        throw HostError(file, folder.string() + " is a file, not a folder");
    }
    throw HostError(file, "the folder " + folder.string() + " does not exist");
}

// As cp and sox do: a file the user may not write to is not replaced behind their back (the
// folder's write permission would allow the rename), unless --force says so. A chain of links
// that never ends in a file is refused too, rather than replaced by a regular file.
void checkMayReplace(const std::filesystem::path& file, bool force) {
    struct stat target {};
    if (stat(file.c_str(), &target) != 0) {
        if (errno == ELOOP) {
            throw HostError(file, "too many levels of symbolic links");
        }
        return;  // a new file
    }
    if (!force && S_ISREG(target.st_mode) &&
        faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES) {
        throw HostError(file,
                        "Permission denied: the file is write-protected (--force replaces it)");
    }
}

bool endsInPng(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".png";
}

}  // namespace

void checkOutputPath(const std::filesystem::path& output,
                     const std::vector<std::filesystem::path>& inputs, bool force) {
    if (isAnyOf(output, inputs)) {
        throw HostError(output, "the output would overwrite the input; choose another output file");
    }
    if (isStreamOutput(output)) {
        return;
    }
    checkFolderExists(output);
    std::error_code error;
    if (std::filesystem::is_directory(output, error)) {
        throw HostError(output, "is a folder, not an output file");
    }
    checkMayReplace(output, force);
}

void checkPlotPath(const std::optional<std::filesystem::path>& plot,
                   const std::filesystem::path& output,
                   const std::vector<std::filesystem::path>& inputs, bool force) {
    if (!plot) {
        return;
    }
    if (isAnyOf(*plot, inputs) || samePath(*plot, output)) {
        throw HostError(*plot, "the plot would overwrite the input or the output");
    }
    if (!endsInPng(*plot)) {
        throw HostError(*plot, "the plot is a PNG picture: give it a name ending in .png");
    }
    checkFolderExists(*plot);
    checkMayReplace(*plot, force);
}

}  // namespace kestrune
