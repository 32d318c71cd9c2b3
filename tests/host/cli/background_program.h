// A program started in the background for a test, its output and errors caught in files, so that
// the test can wait for a line, send it a signal and collect its exit status. It is killed if
// the test leaves it running.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/cli/argument_vector.h"
#include "tests/host/cli/child_exit.h"

#include "tests/host/support/host_test_support.h"

namespace kestrune {

namespace host_test {

class BackgroundProgram : private ChildExit {
public:
    // In a process group of its own when `ownGroup`, as a terminal starts a command, so that
    // `signalGroup` reaches it and every process it started, as Ctrl-C does.
    BackgroundProgram(const std::string& program, const std::vector<std::string>& arguments,
                      bool ownGroup = false) {
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        if (ownGroup) {
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
            posix_spawnattr_setpgroup(&attributes, 0);
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // No terminal for standard input: a program that reads keys from one must not take the
        // terminal of whoever runs the tests.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, outFile().c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errFile().c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const ArgumentVector argv(program, arguments);
        if (posix_spawnp(&child, program.c_str(), &actions, &attributes, argv.data(), environ) !=
            0) {
            child = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }

    ~BackgroundProgram() {
        if (running()) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }

    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    pid_t pid() const { return child; }
    bool running() { return !poll(); }
    std::string out() const { return readText(outFile()); }
    std::string err() const { return readText(errFile()); }

    // True once stdout holds `text`; false if the program ends or the time runs out first.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            if (out().find(text) != std::string::npos) {
                return true;
            }
            if (poll()) {
                return out().find(text) != std::string::npos;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    void signal(int number) {
        if (running()) {
            kill(child, number);
        }
    }

    void signalGroup(int number) {
        if (running()) {
            kill(-child, number);
        }
    }

    // The exit status (128 + signal for a program ended by a signal), or -1 when it is still
    // running after `timeout`.
    int waitForExit(std::chrono::milliseconds timeout) { return waitFor(timeout); }

private:
    std::string outFile() const { return (folder / "stdout").string(); }
    std::string errFile() const { return (folder / "stderr").string(); }

    TempFolder folder;
};

}  // namespace host_test

}  // namespace kestrune
