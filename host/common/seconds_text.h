// Seconds as a user reads them in a message: a plain number, never in scientific notation.
#pragma once

#include <string>

namespace kestrune {

// `seconds` with about `significant` digits and no trailing zeros, and never fewer than the
// whole seconds: "0.01", "1.8375", "12170", "2".
std::string plainSeconds(double seconds, int significant);

}  // namespace kestrune
