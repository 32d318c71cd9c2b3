// The status line on a terminal: one or two lines at the end of standard error redrawn in place
// (cursor up, erase each line), each cut to the terminal's width so that it never wraps. Before
// others print to stderr, `erase` takes it away; the next `draw` puts it back below what they
// printed. Main thread only.
#pragma once

#include <string>

namespace kestrune {

class StatusLine {
public:
    // Draws only when standard error is a terminal and `wanted`.
    explicit StatusLine(bool wanted);
    // Leaves the last line drawn on the terminal and ends it.
    ~StatusLine();
    StatusLine(const StatusLine&) = delete;
    StatusLine& operator=(const StatusLine&) = delete;

    bool shown() const { return enabled; }
    // Lines separated by '\n'.
    void draw(const std::string& text);
    // Erases the line (so that an ordinary line of stderr can follow); the next draw brings it
    // back.
    void erase();

    static bool stderrIsTerminal();

private:
    std::string backToStart() const;

    bool enabled;
    size_t linesDrawn = 0;
};

}  // namespace kestrune
