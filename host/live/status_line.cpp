#include "host/live/status_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace kestrune {

namespace {

constexpr size_t kAssumedWidth = 80;

size_t terminalWidth() {
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1) {
        return size.ws_col;
    }
    return kAssumedWidth;
}

void writeAll(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(STDERR_FILENO, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0) {
            return;  // a terminal gone away: the status line is not worth an error
        }
        done += static_cast<size_t>(wrote);
    }
}

}  // namespace

StatusLine::StatusLine(bool wanted) : enabled(wanted && stderrIsTerminal()) {}

StatusLine::~StatusLine() {
    if (linesDrawn > 0) {
        writeAll("\n");
    }
}

bool StatusLine::stderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void StatusLine::draw(const std::string& text) {
    if (!enabled) {
        return;
    }
    std::string bytes = backToStart();
    // The last column stays free: writing into it makes some terminals wrap.
    const size_t width = terminalWidth() - 1;
    size_t lines = 0;
    for (size_t begin = 0; begin <= text.size(); ++lines) {
        const size_t end = std::min(text.find('\n', begin), text.size());
        bytes.append(lines > 0 ? "\n\x1b[K" : "\x1b[K");
        bytes.append(text, begin, std::min(end - begin, width));
        begin = end + 1;
    }
    writeAll(bytes);
    linesDrawn = lines;
}

void StatusLine::erase() {
    if (linesDrawn > 0) {
        std::string bytes = backToStart();
        bytes.append("\x1b[J");  // erase to the end of the screen
        writeAll(bytes);
        linesDrawn = 0;
    }
}

// To the first column of the first line drawn.
std::string StatusLine::backToStart() const {
    std::string bytes = "\r";
    for (size_t i = 1; i < linesDrawn; ++i) {
        bytes.append("\x1b[A");
    }
    return bytes;
}

}  // namespace kestrune
