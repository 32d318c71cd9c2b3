/*
 * Turns SIGINT, SIGTERM and SIGHUP into stop requests. StopSignals blocks them in the constructing
 * thread and takes them with sigtimedwait, restoring the old mask when destroyed.
 * StopSignalHandlers instead installs noteSignal for them and for SIGCHLD. The handler keeps the
 * first stop signal in a shared flag, which stopSignalReceived reads, and writes a byte to a
 * process-wide pipe whose read end wakeDescriptor gives.
 */
#include "host/common/stop_signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <ctime>

namespace kestrune {

namespace {

constexpr std::array<int, 3> kStopSignals{SIGINT, SIGTERM, SIGHUP};
// The stop signals and SIGCHLD, for the handlers.
constexpr std::array<int, 4> kHandled{SIGINT, SIGTERM, SIGHUP, SIGCHLD};

volatile sig_atomic_t firstStopSignal = 0;
int wakePipe[2] = {-1, -1};

void noteSignal(int signal) {
    // The write below may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    if (signal != SIGCHLD && firstStopSignal == 0) {
        firstStopSignal = signal;
    }
    const char byte = 1;
    // The pipe is non-blocking, so a full pipe does not stall the handler; a failed write (no
    // pipe, descriptor -1) is ignored.
    [[maybe_unused]] const ssize_t ignored = write(wakePipe[1], &byte, 1);
    errno = savedErrno;
}

}  // namespace

StopSignals::StopSignals() {
    sigemptyset(&stopping);
    for (const int signal : kStopSignals) {
        sigaddset(&stopping, signal);
    }
    pthread_sigmask(SIG_BLOCK, &stopping, &previous);
}

StopSignals::~StopSignals() {
    // A second Ctrl-C still pending would end the program by signal once unblocked: take it.
    const timespec none{};
    // A zero timeout takes whatever is pending without waiting.
    while (sigtimedwait(&stopping, nullptr, &none) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

int StopSignals::wait(std::chrono::milliseconds timeout) const {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
    timespec wait{};
    wait.tv_sec = seconds.count();
    // For example 1500 ms gives tv_sec 1 and tv_nsec 500000000.
    wait.tv_nsec = std::chrono::nanoseconds(timeout - seconds).count();
    const int signal = sigtimedwait(&stopping, nullptr, &wait);
    // A timeout and an interruption both return -1; both become 0.
    return signal > 0 ? signal : 0;
}

StopSignalHandlers::StopSignalHandlers() {
    // Created once per process and kept; if pipe2 fails the descriptors stay -1 and wakeDescriptor
    // returns -1.
    if (wakePipe[0] < 0 && pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        wakePipe[0] = wakePipe[1] = -1;
    }
    // Clears a signal noted under an earlier instance.
    firstStopSignal = 0;
    for (size_t i = 0; i < kHandled.size(); ++i) {
        struct sigaction action {};
        action.sa_handler = noteSignal;
        sigemptyset(&action.sa_mask);
        // No SA_RESTART for the stop signals: a wait in a system call ends with EINTR.
        action.sa_flags = kHandled[i] == SIGCHLD ? SA_RESTART | SA_NOCLDSTOP : 0;
        sigaction(kHandled[i], &action, &previous[i]);
    }
}

StopSignalHandlers::~StopSignalHandlers() {
    for (size_t i = 0; i < kHandled.size(); ++i) {
        sigaction(kHandled[i], &previous[i], nullptr);
    }
}

int StopSignalHandlers::wakeDescriptor() { return wakePipe[0]; }

void StopSignalHandlers::leaveToParent() {
    for (const int signal : kHandled) {
        std::signal(signal, signal == SIGCHLD ? SIG_DFL : SIG_IGN);
    }
    close(wakePipe[0]);
    close(wakePipe[1]);
    // Set to -1 so that a later StopSignalHandlers creates a fresh pipe.
    wakePipe[0] = wakePipe[1] = -1;
}

int stopSignalReceived() { return firstStopSignal; }

const char* signalName(int signal) {
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
    }
}

}  // namespace kestrune
