// Checks for numeric options that say what is wrong as a user reads it: "'x' is not a number",
// "-1 is not 0 or more", "0 is not in the range 1 to 1048576", with the range written as the
// README writes it.
#pragma once

#include <string>

namespace CLI {
class Validator;
}  // namespace CLI

namespace kestrune {

// A whole number from `lowest` to `highest`; a `highest` of INT32_MAX or above reads "or more",
// and a number past it "too large".
CLI::Validator wholeNumberIn(long long lowest, long long highest);

// A finite number from `lowest` to `highest` (which may be infinite: "or more").
CLI::Validator numberIn(double lowest, double highest);

// "1 to 1048576", "0 or more", "0.5 to 3600".
std::string rangeText(double lowest, double highest);

}  // namespace kestrune
