// A program run on a pseudo-terminal of the test's own, as a player runs it in a terminal window:
// the terminal is its standard input, output and error and its controlling terminal (the program
// leads a session of its own). The test types keys, reads the screen's bytes as they come, sends
// signals, and reads the terminal's settings as `stty -g` prints them.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/cli/argument_vector.h"
#include "tests/host/cli/child_exit.h"

namespace kestrune {

namespace host_test {

class PtyProgram : private ChildExit {
public:
    PtyProgram(const std::string& program, const std::vector<std::string>& arguments) {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = 120;
        std::array<char, 128> name{};
        if (openpty(&master, &slave, name.data(), nullptr, &size) != 0) {
            return;
        }
        terminal = name.data();
        before = settings();
        const ArgumentVector argv(program, arguments);
        child = fork();
        if (child == 0) {
            setsid();
            ioctl(slave, TIOCSCTTY, 0);
            dup2(slave, 0);
            dup2(slave, 1);
            dup2(slave, 2);
            close(master);
            close(slave);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        reader = std::thread([this] { readScreen(); });
    }

    ~PtyProgram() {
        if (running()) {
            kill(child, SIGKILL);
        }
        waitForExit(std::chrono::seconds(5));
        stopReading.store(true);
        if (reader.joinable()) {
            reader.join();
        }
        close(master);
        close(slave);
    }

    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    bool started() const { return child > 0; }
    pid_t pid() const { return child; }
    // `stty -g` of the terminal when it was made, before the program started.
    const std::string& settingsBefore() const { return before; }
    // `stty -g` of the terminal now.
    std::string settings() const {
        std::string text;
        if (FILE* stty = popen(("stty -g -F " + terminal).c_str(), "r")) {
            std::array<char, 512> buffer{};
            while (fgets(buffer.data(), buffer.size(), stty) != nullptr) {
                text += buffer.data();
            }
            pclose(stty);
        }
        return text;
    }

    void type(const std::string& keys) {
        [[maybe_unused]] const ssize_t wrote = write(master, keys.data(), keys.size());
    }
    std::string screen() const {
        const std::lock_guard<std::mutex> guard(lock);
        return bytes;
    }
    bool waitForScreen(const std::string& text, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            if (screen().find(text) != std::string::npos) {
                return true;
            }
            if (!running()) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return screen().find(text) != std::string::npos;
    }

    void signal(int number) {
        if (running()) {
            kill(child, number);
        }
    }
    bool running() { return !poll(); }
    // The exit status (128 + signal for a program ended by a signal), or -1 when it is still
    // running after `timeout`.
    int waitForExit(std::chrono::milliseconds timeout) { return waitFor(timeout); }

private:
    // Keeps reading so that the program never blocks on a full terminal.
    void readScreen() {
        std::array<char, 4096> buffer{};
        while (!stopReading.load()) {
            pollfd wait{master, POLLIN, 0};
            if (::poll(&wait, 1, 50) <= 0 || (wait.revents & POLLIN) == 0) {
                continue;
            }
            const ssize_t got = read(master, buffer.data(), buffer.size());
            if (got > 0) {
                const std::lock_guard<std::mutex> guard(lock);
                bytes.append(buffer.data(), static_cast<size_t>(got));
            }
        }
    }

    int master = -1;
    int slave = -1;
    std::string terminal;
    std::string before;
    mutable std::mutex lock;
    std::string bytes;
    std::atomic<bool> stopReading{false};
    std::thread reader;
};

}  // namespace host_test

}  // namespace kestrune
