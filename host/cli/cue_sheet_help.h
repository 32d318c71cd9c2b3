// The cue sheet's form and every command, for the end of `kestrune render --help`.
#pragma once

#include <string>

namespace kestrune {

std::string cueSheetHelp();

}  // namespace kestrune
