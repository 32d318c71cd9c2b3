#include "host/common/printable_text.h"

#include <cstdio>

namespace kestrune {

namespace {

// Characters that print as nothing: zero-width spaces and joiners, direction marks and embeddings,
// the word joiner and invisible operators, the byte-order mark.
bool isInvisible(unsigned int value) {
    return (value >= 0x200B && value <= 0x200F) || (value >= 0x2028 && value <= 0x202E) ||
           (value >= 0x2060 && value <= 0x206F) || value == 0xFEFF;
}

// The length of the well-formed, visible UTF-8 character of two to four bytes at `text`, or 0. C1
// control characters (U+0080..U+009F), invisible characters, overlong forms, surrogates and values
// past U+10FFFF count as none.
size_t utf8CharacterLength(std::string_view text) {
    const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    size_t length = 0;
    unsigned int value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        value = value << 6 | (byte(i) & 0x3Fu);
    }
    constexpr unsigned int kSmallest[] = {0, 0, 0xA0, 0x800, 0x10000};
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    if (value < kSmallest[length] || surrogate || value > 0x10FFFF || isInvisible(value)) {
        return 0;
    }
    return length;
}

}  // namespace

std::string printableText(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text[0]);
        if (byte >= 0x20 && byte < 0x7F) {
            result.push_back(text[0]);
            text.remove_prefix(1);
            continue;
        }
        if (const size_t length = utf8CharacterLength(text); length > 0) {
            result.append(text.substr(0, length));
            text.remove_prefix(length);
            continue;
        }
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
        result += escaped;
        text.remove_prefix(1);
    }
    return result;
}

// Appended rather than built with operator+: GCC 12 at -O3 warns of a restrict violation inside
// operator+ on a temporary (a false positive) there.
std::string quotedText(std::string_view text) {
    std::string quoted = "'";
    quoted += printableText(text);
    quoted += '\'';
    return quoted;
}

}  // namespace kestrune
