/*
 * Draws a 40-character bar on stderr and rewrites it in place by starting each draw with a
 * carriage return. update decides whether a draw is due, and the destructor finishes a bar that
 * was shown at 100% and ends its line.
 */
#include "host/cli/progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace kestrune {

namespace {

constexpr auto kDelayBeforeShowing = std::chrono::milliseconds(500);
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr int kWidth = 40;

}  // namespace

ProgressBar::ProgressBar(bool isEnabled) : enabled(isEnabled) {}

ProgressBar::~ProgressBar() {
    // Only a bar that was drawn at least once is completed, so a short render leaves stderr as it
    // was.
    if (shown) {
        draw(1.0);
        std::fputc('\n', stderr);
    }
}

bool ProgressBar::stderrIsTerminal() { return isatty(STDERR_FILENO) != 0; }

void ProgressBar::update(double fractionDone) {
    if (!enabled) {
        return;
    }
    const Clock::time_point now = Clock::now();
    // Nothing is drawn in the first 500 ms after construction; after that, at most one draw every
    // 100 ms. The first draw skips the second test because shown is still false.
    if (now - started < kDelayBeforeShowing || (shown && now - lastDrawn < kRedrawInterval)) {
        return;
    }
    draw(fractionDone);
    lastDrawn = now;
    shown = true;
}

void ProgressBar::draw(double fractionDone) {
    const double fraction = std::clamp(fractionDone, 0.0, 1.0);
    // Truncated: 0.37 gives 14 '#' and 26 '.' with " 37%", and the bar is full only at 1.0.
    const int filled = static_cast<int>(fraction * kWidth);
    const std::string bar = std::string(static_cast<size_t>(filled), '#') +
                            std::string(static_cast<size_t>(kWidth - filled), '.');
    std::fprintf(stderr, "\rrendering [%s] %3d%%", bar.c_str(), static_cast<int>(fraction * 100.0));
    std::fflush(stderr);
}

}  // namespace kestrune
