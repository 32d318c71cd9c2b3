// A whole small file read into memory for a parser (cue sheets, MIDI files), with the system's
// reason when it cannot be read.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace kestrune {

// The bytes of the regular file at `path`. `what` names the kind of file in messages ("cue sheet
// file", "MIDI file"). A missing file is "no such WHAT"; a folder or device is "not a WHAT"; a file
// larger than `largest` bytes, or one that cannot be opened or read, is refused with the reason
// (for instance "cannot read the MIDI file: Permission denied"). Every failure is a HostError.
std::string readFileBytes(const std::filesystem::path& path, const std::string& what,
                          size_t largest);

}  // namespace kestrune
