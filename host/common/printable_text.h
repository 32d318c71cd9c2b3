// Text from a user's file, made safe to print in a message: bytes that a terminal would act on or
// show as nothing (control characters, DEL, invisible characters such as a byte-order mark, bytes
// that are not UTF-8) are written as \xNN.
#pragma once

#include <string>
#include <string_view>

namespace kestrune {

// Printable ASCII and well-formed UTF-8 characters pass unchanged; every other byte becomes
// "\xNN" (and a backslash stays a backslash).
std::string printableText(std::string_view text);

// The printable text between single quotes, as messages quote a word from a user's file.
std::string quotedText(std::string_view text);

}  // namespace kestrune
