/*
 * Blocks the stop signals in the creating thread and restores its previous mask on destruction;
 * wait takes one synchronously with sigtimedwait instead of through a handler.
 */
#include "host/cli/stop_signals.h"

#include <pthread.h>

#include <ctime>

namespace kestrune {

StopSignals::StopSignals() {
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGINT);
    sigaddset(&stopping, SIGTERM);
    sigaddset(&stopping, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopping, &previous);
}

StopSignals::~StopSignals() {
    // A second Ctrl-C still pending would end the program by signal once unblocked: take it.
    const timespec none{};
    while (sigtimedwait(&stopping, nullptr, &none) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

int StopSignals::wait(std::chrono::milliseconds timeout) const {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
    timespec wait{};
    wait.tv_sec = seconds.count();
    // Whole seconds go to tv_sec and the rest to tv_nsec: 1500 ms becomes 1 s and 500000000 ns.
    wait.tv_nsec = std::chrono::nanoseconds(timeout - seconds).count();
    const int signal = sigtimedwait(&stopping, nullptr, &wait);
    // sigtimedwait returns -1 on timeout or interruption, which is reported as 0.
    return signal > 0 ? signal : 0;
}

}  // namespace kestrune
