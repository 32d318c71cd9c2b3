/*
 * Builds CLI11 validators that parse the given text with std::from_chars and return an empty
 * string when it passes, or else a message that names the value and its range. rangeText writes
 * the range both in those messages and as the validator's description, so the help and the errors
 * describe it alike.
 */
#include "host/cli/option_checks.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

namespace kestrune {

namespace {

// 15 significant digits, because the default of 6 would print 1048576 as 1.04858e+06.
std::string numberText(double value) {
    std::ostringstream text;
    text.precision(15);
    text << value;
    return text.str();
}

// "-1 is not 0 or more", "0 is not in the range 1 to 1048576".
std::string outOfRange(const std::string& given, double lowest, double highest) {
    const std::string range = rangeText(lowest, highest);
    // An infinite top reads "-1 is not 0 or more", because rangeText treats infinity as having no
    // top.
    return given + (std::isinf(highest) ? " is not " : " is not in the range ") + range;
}

}  // namespace

std::string rangeText(double lowest, double highest) {
    // Any top at INT32_MAX or above, infinity included, is written as having no top.
    if (highest >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return numberText(lowest) + " or more";
    }
    return numberText(lowest) + " to " + numberText(highest);
}

CLI::Validator wholeNumberIn(long long lowest, long long highest) {
    // An infinite top marks an open range both for rangeText and for the "too large" message
    // below.
    const auto top = highest >= std::numeric_limits<int32_t>::max()
                         ? std::numeric_limits<double>::infinity()
                         : static_cast<double>(highest);
    return CLI::Validator(
        [lowest, highest, top](std::string& given) -> std::string {
            long long value = 0;
            const auto [end, error] =
                std::from_chars(given.data(), given.data() + given.size(), value);
            // from_chars takes a leading '-' but not '+' or spaces, and any text left over ("12x")
            // fails. An overflow is let through here so that it is reported as too large rather
            // than as not a number.
            if (end != given.data() + given.size() ||
                (error != std::errc{} && error != std::errc::result_out_of_range)) {
                return "'" + given + "' is not a whole number";
            }
            // For wholeNumberIn(1, 1 << 20), "0" gives "0 is not in the range 1 to 1048576", and
            // "2000000" gives the same message through value > highest.
            if (error == std::errc::result_out_of_range || value > highest) {
                return std::isinf(top) ? given + " is too large"
                                       : outOfRange(given, static_cast<double>(lowest), top);
            }
            if (value < lowest) {
                return outOfRange(given, static_cast<double>(lowest), top);
            }
            return {};
        },
        rangeText(static_cast<double>(lowest), top));
}

CLI::Validator numberIn(double lowest, double highest) {
    return CLI::Validator(
        [lowest, highest](std::string& given) -> std::string {
            double value = 0.0;
            const auto [end, error] =
                std::from_chars(given.data(), given.data() + given.size(), value);
            // from_chars also reads "inf" and "nan": nan is rejected here, and inf fails the
            // finiteness test below, so with numberIn(0, inf) "inf" reads "inf is not 0 or more".
            if (error != std::errc{} || end != given.data() + given.size() || std::isnan(value)) {
                return "'" + given + "' is not a number";
            }
            if (!std::isfinite(value) || value < lowest || value > highest) {
                return outOfRange(given, lowest, highest);
            }
            return {};
        },
        rangeText(lowest, highest));
}

}  // namespace kestrune
