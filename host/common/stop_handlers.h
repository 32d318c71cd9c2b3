// SIGINT, SIGTERM and SIGHUP as requests to stop a command that writes files or runs a plug-in
// in a child process: while a StopSignalHandlers lives, each of them is noted (the first one is
// kept) instead of ending the program, interrupts a system call that waits (opening a FIFO), and
// makes `wakeDescriptor` readable; so does SIGCHLD, so that one poll waits for either. The
// command then removes its temporary files and ends with status 128 + the signal.
#pragma once

#include <signal.h>

namespace kestrune {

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
