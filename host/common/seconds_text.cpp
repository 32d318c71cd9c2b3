/*
 * Writes seconds as plain decimal text to about the asked number of significant digits.
 */
#include "host/common/seconds_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kestrune {

std::string plainSeconds(double seconds, int significant) {
    const double magnitude = std::abs(seconds);
    const int wholeDigits = magnitude > 0.0 && std::isfinite(magnitude)
                                ? static_cast<int>(std::floor(std::log10(magnitude))) + 1
                                : 1;
    // For 1.8375 with 5 significant: one whole digit, so 4 decimals; for 12170 with 3: five whole
    // digits, clamped to 0 decimals, so whole seconds are never cut.
    const int decimals = std::clamp(significant - wholeDigits, 0, 9);
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, seconds);
    std::string plain = text;
    // Zeros are trimmed only after a point, so 12170 keeps its final zero.
    if (plain.find('.') != std::string::npos) {
        while (plain.back() == '0') {
            plain.pop_back();
        }
        if (plain.back() == '.') {
            plain.pop_back();
        }
    }
    return plain;
}

}  // namespace kestrune
