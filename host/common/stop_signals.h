// SIGINT, SIGTERM and SIGHUP (a closed terminal) as requests to stop, taken in one of two ways:
// - StopSignals blocks them in the creating thread, and so in every thread started after it (the
//   plug-in's, the audio server's), and `wait` takes them instead of a handler: the program stops
//   in its own time, in its main thread. The live command works this way.
// - StopSignalHandlers notes them with handlers, for a command that writes files or runs a plug-in
//   in a child process (render, info, list): see the class.
#pragma once

#include <signal.h>

#include <chrono>

namespace kestrune {

class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal that arrived within `timeout`, or 0.
    int wait(std::chrono::milliseconds timeout) const;

private:
    sigset_t stopping{};
    sigset_t previous{};
};

// While a StopSignalHandlers lives, each stop signal is noted (the first one is kept) instead of
// ending the program, interrupts a system call that waits (opening a FIFO), and makes
// `wakeDescriptor` readable; so does SIGCHLD, so that one poll waits for either. The command then
// removes its temporary files and ends with status 128 + the signal.

class StopSignalHandlers {
public:
    StopSignalHandlers();
    ~StopSignalHandlers();
    StopSignalHandlers(const StopSignalHandlers&) = delete;
    StopSignalHandlers& operator=(const StopSignalHandlers&) = delete;

    // Readable after a stop signal or SIGCHLD; read it empty before waiting again.
    static int wakeDescriptor();
    // In a child process: the stop signals ignored (the parent decides), SIGCHLD as it was.
    static void leaveToParent();

private:
    struct sigaction previous[4]{};
};

// The first stop signal received, or 0.
int stopSignalReceived();

// "SIGINT", "SIGTERM", ...
const char* signalName(int signal);

}  // namespace kestrune
