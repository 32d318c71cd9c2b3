// Checks on the files a render will write, made before any work: an output or plot must not
// overwrite an input, needs an existing folder, and replaces a write-protected file only when
// forced.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace kestrune {

// Refuses an output that is one of the inputs, a missing folder, a write-protected file (unless
// `force`) or a loop of symbolic links. `-` (standard output), devices and FIFOs are taken as
// they are.
void checkOutputPath(const std::filesystem::path& output,
                     const std::vector<std::filesystem::path>& inputs, bool force);
// Refuses a plot that is not a .png, that is one of the inputs or the output, or that the output
// checks refuse.
void checkPlotPath(const std::optional<std::filesystem::path>& plot,
                   const std::filesystem::path& output,
                   const std::vector<std::filesystem::path>& inputs, bool force);

}  // namespace kestrune
