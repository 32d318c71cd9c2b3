#include "host/live/terminal_mode.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>

namespace kestrune {

namespace {

constexpr std::array<int, 5> kFaults{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Read by the fault handler: set before the handlers are installed, kept while they are.
termios savedSettings{};
std::array<struct sigaction, kFaults.size()> previousActions{};

void restoreSettings() { tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings); }

// Puts the terminal back, then lets the fault go on as it would have without us: the previous
// action reinstated, a fault of the processor happens again when the handler returns, and a
// signal sent by a program (abort, kill) is sent again.
void restoreOnFault(int signal, siginfo_t* info, void*) {
    restoreSettings();
    for (size_t i = 0; i < kFaults.size(); ++i) {
        if (kFaults[i] == signal) {
            sigaction(signal, &previousActions[i], nullptr);
        }
    }
    if (info == nullptr || info->si_code <= 0 || signal == SIGABRT) {
        raise(signal);
    }
}

bool inForeground() { return tcgetpgrp(STDIN_FILENO) == getpgrp(); }

}  // namespace

KeyboardMode::KeyboardMode() {
    if (isatty(STDIN_FILENO) != 1 || !inForeground() ||
        tcgetattr(STDIN_FILENO, &savedSettings) != 0) {
        return;
    }
    for (size_t i = 0; i < kFaults.size(); ++i) {
        struct sigaction action {};
        action.sa_sigaction = restoreOnFault;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        sigaction(kFaults[i], &action, &previousActions[i]);
    }
    termios keys = savedSettings;
    keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    taken = tcsetattr(STDIN_FILENO, TCSANOW, &keys) == 0;
    if (!taken) {
        for (size_t i = 0; i < kFaults.size(); ++i) {
            sigaction(kFaults[i], &previousActions[i], nullptr);
        }
    }
}

KeyboardMode::~KeyboardMode() {
    if (!taken) {
        return;
    }
    restoreSettings();
    for (size_t i = 0; i < kFaults.size(); ++i) {
        sigaction(kFaults[i], &previousActions[i], nullptr);
    }
}

}  // namespace kestrune
