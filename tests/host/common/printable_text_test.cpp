/*
 * Checks that printableText keeps plain printable text, including some multi-byte UTF-8
 * characters, and writes every other byte as a backslash, x and two uppercase hex digits, so that
 * text shown in a terminal can neither act on it nor hide.
 */
#include "host/common/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrune {

namespace {

using namespace std::string_literals;

// The first two cases come out unchanged; escape sequences, control bytes, NUL, DEL and each
// marked malformed or invisible sequence are escaped byte for byte. The s suffix keeps the NUL
// bytes inside those strings.
TEST(PrintableText, EscapesWhatATerminalWouldActOnOrNotShow) {
    const struct {
        std::string text;
        std::string printed;
    } cases[] = {
        {"record 2.5 # ok", "record 2.5 # ok"},
        {"r\xc3\xa9p\xc3\xa9ter \xe2\x99\xaa \xf0\x9f\x8e\xb8",
         "r\xc3\xa9p\xc3\xa9ter \xe2\x99\xaa \xf0\x9f\x8e\xb8"},
        {"\x1b[31mred\x1b[0m", "\\x1B[31mred\\x1B[0m"},
        {"a\tb\rc\0d\x7f"s, "a\\x09b\\x0Dc\\x00d\\x7F"},
        {"\xef\xbb\xbf"
         "0 record",
         "\\xEF\\xBB\\xBF0 record"},  // a byte-order mark
        {"zero\xe2\x80\x8bwidth", "zero\\xE2\\x80\\x8Bwidth"},
        {"\xc2\x85", "\\xC2\\x85"},                    // a C1 control character
        {"\xc0\xaf", "\\xC0\\xAF"},                    // an overlong '/'
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},           // a surrogate
        {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
        {"cut \xe2\x99", "cut \\xE2\\x99"},            // a character cut short
        {"RIFF\x24\x10\0\0WAVE"s, "RIFF$\\x10\\x00\\x00WAVE"},
    };
    for (const auto& c : cases) {
        // The expected text labels a failure because the raw input could itself disturb the
        // terminal showing it.
        EXPECT_EQ(printableText(c.text), c.printed) << c.printed;
    }
}

}  // namespace

}  // namespace kestrune
