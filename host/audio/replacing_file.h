// A file written under a temporary name beside its target and renamed into place on commit, so
// that a failed write never leaves a half-written file or clobbers the old one. A target that is
// a symbolic link stays one: the file it points to is replaced. A replaced file keeps its
// permission bits (and, where the program may, its owner).
#pragma once

#include <filesystem>

namespace kestrune {

class ReplacingFile {
public:
    explicit ReplacingFile(std::filesystem::path target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    const std::filesystem::path& temporaryPath() const { return temporary; }
    // The target as given (for messages).
    const std::filesystem::path& targetPath() const { return target; }
    // The temporary file, open for writing.
    int descriptor() const { return temporaryDescriptor; }

    // Renames the temporary file to the target (the file a link points to).
    void commit();

private:
    std::filesystem::path target;
    std::filesystem::path replaced;  // the target with its symbolic links followed
    std::filesystem::path temporary;
    int temporaryDescriptor = -1;
    bool committed = false;
};

}  // namespace kestrune
