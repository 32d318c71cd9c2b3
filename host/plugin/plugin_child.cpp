/*
 * Forks a child that runs the given work on a plug-in, and in the parent waits for it, reads its
 * reports and classifies how it ended. The child frames each report as a kind byte, a 4-byte
 * length and the body, and writes it to a pipe. The parent reads the pipe without blocking into a
 * ReportReader and decodes the frames only after the child has ended. While it waits, waitForChild
 * checks for stop signals, polls waitpid and asks the shared call watch whether a call ran past
 * the limit; it kills the child on a stop signal or an overdue call. runInChild turns the wait
 * status, the overdue call and the presence of a done frame into a ChildOutcome, and
 * runPluginChild turns that outcome into a result or an exception.
 */
#include "host/plugin/plugin_child.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "host/common/command_end.h"
#include "host/common/host_error.h"
#include "host/common/stop_signals.h"

namespace kestrune {

namespace {

constexpr char kPhaseMessage = 'P';
constexpr char kResultMessage = 'R';
constexpr char kDoneMessage = 'D';
// The child's exit status when the work gives none: the work threw, or the parent was already gone
// before the child started.
constexpr int kNoStatus = 70;

// Loops because write may take only part of the bytes. An interrupted write is retried; any other
// failure or a zero count drops the rest of the message without an error.
void writeAll(int descriptor, const char* bytes, size_t count) {
    while (count > 0) {
        const ssize_t written = write(descriptor, bytes, count);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;  // the parent is gone
        }
        bytes += written;
        count -= static_cast<size_t>(written);
    }
}

// What the parent has read of the child's messages: kind, 4-byte length, bytes.
class ReportReader {
public:
    explicit ReportReader(int descriptor) : pipe(descriptor) {}

    int descriptor() const { return pipe; }

    // Reads what is there; false at the end of the pipe.
    bool readAvailable() {
        std::array<char, 4096> chunk{};
        for (;;) {
            // The descriptor is non-blocking (set in runInChild), so this loop drains whatever is
            // buffered and stops at EAGAIN instead of waiting for more.
            const ssize_t count = read(pipe, chunk.data(), chunk.size());
            if (count > 0) {
                bytes.append(chunk.data(), static_cast<size_t>(count));
                continue;
            }
            if (count < 0 && errno == EINTR) {
                continue;
            }
            return count < 0;  // EAGAIN: more may come
        }
    }

    // Walks the complete frames from the start of everything read, and leaves a trailing partial
    // frame alone. A later phase or result frame overwrites an earlier one, so a child that
    // reported loading and then rendering ends with rendering. An empty phase body counts as
    // starting.
    void decode(ChildOutcome& outcome, bool& done) const {
        size_t at = 0;
        while (at + 5 <= bytes.size()) {
            uint32_t length = 0;
            // Copied in the sender's own byte order, which matches because both ends run the same
            // forked program.
            std::memcpy(&length, bytes.data() + at + 1, sizeof length);
            if (at + 5 + length > bytes.size()) {
                break;
            }
            const std::string body = bytes.substr(at + 5, length);
            switch (bytes[at]) {
            case kPhaseMessage:
                outcome.phase = static_cast<PluginPhase>(body.empty() ? 0 : body[0]);
                break;
            case kResultMessage: outcome.result = body; break;
            case kDoneMessage: done = true; break;
            default: break;
            }
            at += 5 + length;
        }
    }

private:
    int pipe;
    std::string bytes;
};

// Runs in the forked child and leaves only through _exit, which does not run the atexit handlers
// inherited from the parent and does not flush stdio.
[[noreturn]] void runChild(int reportPipe, pid_t parent,
                           const std::function<int(ChildReport&)>& work) {
    StopSignalHandlers::leaveToParent();
    // Writing into a closed pipe is an error to report, not a crash.
    std::signal(SIGPIPE, SIG_IGN);
    // Not left running when the parent is killed.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // PR_SET_PDEATHSIG only covers a parent that dies after the call. If the parent already ended
    // between fork and prctl, the child has a different parent and quits here.
    if (getppid() != parent) {
        _exit(kNoStatus);
    }
    // The parent judges overdue calls from sharedCallWatch() in waitForChild, so the child's calls
    // are directed to that same watch.
    watchCallsIn(&sharedCallWatch());
    ChildReport report(reportPipe);
    int status = kNoStatus;
    try {
        status = work(report);
        // Sent only when the work returns normally. A child that exits or aborts inside the work
        // lacks this frame, and the parent reports it as exitedEarly or crashed.
        report.done();
    } catch (...) {
        // The work reports its own failures; anything escaping is a fault of ours.
        std::fputs("kestrune: internal error in the plug-in's process\n", stderr);
    }
    // _exit does not flush stdio, so any output the work wrote is pushed out here first.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    _exit(status);
}

// Kills the child and then reaps it, retrying waitpid on EINTR so that no zombie is left.
void stopChild(pid_t child) {
    kill(child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// Empties the stop-signal wake descriptor, so that poll does not return at once again for a wakeup
// already handled.
void drainWakeups() {
    char bytes[64];
    while (read(StopSignalHandlers::wakeDescriptor(), bytes, sizeof bytes) > 0) {
    }
}

// How long the parent sleeps between looks at the call watch: a tenth of the limit, so that a
// hung plug-in is stopped soon after it, within 10 to 100 ms.
int pollMilliseconds(TimeLimit limit) {
    if (limit.unlimited()) {
        return -1;
    }
    // seconds * 100 is a tenth of the limit in milliseconds. A limit of 10 s gives 1000, clamped
    // to 100; a limit of 0.05 s gives 5, raised to 10.
    return static_cast<int>(std::clamp(limit.seconds * 100.0, 10.0, 100.0));
}

struct ChildEnd {
    int status = 0;
    std::string overdue;  // the call that ran past the limit, when the child was killed for it
};

// Waits for the child while reading its messages and watching its calls into the plug-in.
ChildEnd waitForChild(pid_t child, ReportReader& reader, TimeLimit limit) {
    bool pipeOpen = true;
    for (;;) {
        if (const int stop = stopSignalReceived(); stop != 0) {
            stopChild(child);
            throw Interrupted(stop);
        }
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) {
            return {status, {}};
        }
        if (auto overdue = overdueCall(sharedCallWatch(), limit)) {
            stopChild(child);
            return {0, std::move(*overdue)};
        }
        std::array<pollfd, 2> waits{{{StopSignalHandlers::wakeDescriptor(), POLLIN, 0},
                                     {pipeOpen ? reader.descriptor() : -1, POLLIN, 0}}};
        // EINTR is expected here, since a stop signal interrupts poll; the next round then picks
        // up the signal through stopSignalReceived.
        if (poll(waits.data(), waits.size(), pollMilliseconds(limit)) < 0 && errno != EINTR) {
            stopChild(child);
            throw std::runtime_error(std::string("cannot wait for the plug-in's process: ") +
                                     std::strerror(errno));
        }
        drainWakeups();
        // POLLHUP arrives when the child has closed its end; readAvailable then returns false, and
        // the pipe is no longer watched.
        if (pipeOpen && (waits[1].revents & (POLLIN | POLLHUP)) != 0) {
            pipeOpen = reader.readAvailable();
        }
    }
}

}  // namespace

const char* phaseWords(PluginPhase phase) {
    switch (phase) {
    case PluginPhase::starting: return "while starting";
    case PluginPhase::loading: return "while loading";
    case PluginPhase::querying: return "while answering a query";
    case PluginPhase::rendering: return "while rendering";
    case PluginPhase::closing: return "while closing";
    }
    // Reached for a value outside the enum, which decode can produce from an arbitrary phase byte.
    return "";
}

void ChildReport::phase(PluginPhase now) {
    send(kPhaseMessage, std::string(1, static_cast<char>(now)));
}

void ChildReport::result(const std::string& text) { send(kResultMessage, text); }

void ChildReport::done() { send(kDoneMessage, {}); }

// Builds each message in the framing decode expects: one kind byte, the body length as 4 raw
// bytes, then the body, all sent in one writeAll.
void ChildReport::send(char kind, const std::string& bytes) {
    const auto length = static_cast<uint32_t>(bytes.size());
    std::string message(1, kind);
    message.append(reinterpret_cast<const char*>(&length), sizeof length);
    message += bytes;
    writeAll(pipe, message.data(), message.size());
}

// For a crash, status holds the signal number that runInChild took from WTERMSIG; in every other
// case it holds the exit status.
std::string ChildOutcome::problem() const {
    if (end == End::hung) {
        return overdue;
    }
    if (end == End::crashed) {
        const char* description = strsignal(status);
        return "crashed (signal " + std::to_string(status) + ", " +
               (description != nullptr ? description : "unknown") + ") " + phaseWords(phase);
    }
    return "ended the program (exit status " + std::to_string(status) + ") " + phaseWords(phase);
}

ChildOutcome runInChild(const std::function<int(ChildReport&)>& work, TimeLimit limit) {
    if (const int stop = stopSignalReceived(); stop != 0) {
        throw Interrupted(stop);
    }
    std::array<int, 2> reportPipe{};
    // O_CLOEXEC keeps the pipe out of any program that is executed later from either process.
    if (pipe2(reportPipe.data(), O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
    }
    // Cleared before the fork, so that a call left recorded by an earlier run is not judged
    // against this limit.
    sharedCallWatch().reset();
    // Flushed before the fork, so that buffered output is not written twice, once by each process.
    std::cout.flush();
    std::fflush(nullptr);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        close(reportPipe[0]);
        runChild(reportPipe[1], parent, work);
    }
    // The parent closes its copy of the write end; otherwise the pipe would never reach
    // end-of-file after the child exits.
    close(reportPipe[1]);
    if (child < 0) {
        close(reportPipe[0]);
        throw std::runtime_error(std::string("cannot start a process: ") + std::strerror(errno));
    }
    fcntl(reportPipe[0], F_SETFL, O_NONBLOCK);
    ReportReader reader(reportPipe[0]);
    ChildOutcome outcome;
    ChildEnd childEnd;
    try {
        childEnd = waitForChild(child, reader, limit);
    } catch (...) {
        close(reportPipe[0]);
        throw;
    }
    // A last read after the child has ended catches frames written after the final poll.
    reader.readAvailable();
    close(reportPipe[0]);
    bool done = false;
    reader.decode(outcome, done);
    const int status = childEnd.status;
    // An overdue call takes precedence over the wait status, which is 0 here because stopChild
    // reaped the child without keeping its status.
    if (!childEnd.overdue.empty()) {
        outcome.end = ChildOutcome::End::hung;
        outcome.overdue = childEnd.overdue;
    } else if (WIFSIGNALED(status)) {
        outcome.end = ChildOutcome::End::crashed;
        outcome.status = WTERMSIG(status);
    } else {
        outcome.status = WEXITSTATUS(status);
        // A child that exits normally without a done frame counts as exitedEarly, even when its
        // status is 0.
        outcome.end = done ? ChildOutcome::End::finished : ChildOutcome::End::exitedEarly;
    }
    return outcome;
}

std::string runPluginChild(const std::filesystem::path& plugin,
                           const std::function<int(ChildReport&)>& work, TimeLimit limit) {
    const ChildOutcome outcome = runInChild(work, limit);
    if (outcome.end != ChildOutcome::End::finished) {
        throw HostError(plugin.string() + " " + outcome.problem());
    }
    // A finished child with a non-zero status has already printed its own error, so only the
    // status is passed on.
    if (outcome.status != 0) {
        throw AlreadyReported(outcome.status);
    }
    return outcome.result;
}

}  // namespace kestrune
