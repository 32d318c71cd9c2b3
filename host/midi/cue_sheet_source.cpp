// Where `--cue` finds its cue sheet: a file of that name, or the text itself.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "host/common/file_bytes.h"
#include "host/common/host_error.h"
#include "host/common/printable_text.h"
#include "host/midi/cue_sheet.h"

namespace kestrune {

namespace {

// Far more than any sheet a person writes.
constexpr size_t kLargestCueSheet = 16u << 20;

constexpr const char* kExample = "such as \"0 record; 2 record\"";

// Cue lines start with a time (or a tempo or meter line, which holds a blank); a word that does
// neither can only be meant as a file name.
bool looksLikeCueText(const std::string& text) {
    return text.find_first_of(" \t;\n") != std::string::npos ||
           std::isdigit(static_cast<unsigned char>(text.front())) != 0;
}

}  // namespace

std::vector<TimedMessage> loadCueSheet(const std::string& fileOrText) {
    if (fileOrText.find_first_not_of(" \t;\n") == std::string::npos) {
        throw HostError(
            "--cue", std::string("no cue sheet given: name a file, or give cue lines ") + kExample);
    }
    const std::filesystem::path path(fileOrText);
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
        return parseCueSheet(readFileBytes(path, "cue sheet file", kLargestCueSheet),
                             path.string());
    }
    if (!looksLikeCueText(fileOrText)) {
        throw HostError(printableText(fileOrText),
                        std::string("no such cue sheet file (cue lines on the command line are "
                                    "TIME COMMAND, ") +
                            kExample + ")");
    }
    std::string lines = fileOrText;
    std::replace(lines.begin(), lines.end(), ';', '\n');
    return parseCueSheet(lines, "cue text");
}

}  // namespace kestrune
