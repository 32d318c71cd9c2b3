// How the test programs started in the background learn that one has ended, and with what status.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

namespace kestrune::host_test {

struct ChildExit {
    pid_t child = -1;
    bool exited = false;
    int status = -1;  // the exit status, or 128 + the signal that ended it

    // True once the program has ended (or none was started).
    bool poll() {
        if (child <= 0 || exited) {
            return true;
        }
        int raw = 0;
        if (waitpid(child, &raw, WNOHANG) == child) {
            exited = true;
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        }
        return exited;
    }

    // The exit status, or -1 when it is still running after `timeout`.
    int waitFor(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!poll() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return exited ? status : -1;
    }
};

}  // namespace kestrune::host_test
