/*
 * Runs a thread that polls standard input and a wake pipe, turns each key into a queued command or
 * a help request, and counts commands a full queue refused; the destructor wakes the pipe and
 * joins.
 */
#include "host/live/key_reader.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "host/live/key_map.h"
#include "host/live/thread_name.h"

namespace kestrune {

namespace {

constexpr char kEscape = '\x1b';

}  // namespace

KeyReader::KeyReader(CommandQueue& commands, size_t parameterCount)
    : queue(commands), parameters(parameterCount) {}

void KeyReader::start() {
    // Without a valid wake pipe no thread starts, so the destructor, finding nothing joinable, has
    // nothing to stop.
    if (stopping.valid()) {
        reader = std::thread([this] { read(); });
    }
}

KeyReader::~KeyReader() {
    if (reader.joinable()) {
        stopping.wake();
        reader.join();
    }
}

void KeyReader::handle(const char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // Keys after an escape in the same read are dropped along with the sequence.
        if (bytes[i] == kEscape) {
            return;  // the rest of an escape sequence arrives with it
        }
        if (bytes[i] == kHelpKey) {
            helpRequested.store(true);
        } else if (const auto command = commandOfKey(bytes[i], parameters)) {
            if (!queue.push(*command)) {
                dropped.fetch_add(1);
            }
        }
    }
}

void KeyReader::read() {
    nameThisThread("kestrune-keys");
    std::array<pollfd, 2> waits{{{STDIN_FILENO, POLLIN, 0}, {stopping.descriptor(), POLLIN, 0}}};
    std::array<char, 64> bytes{};
    while (true) {
        if (poll(waits.data(), waits.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Stop is checked before input, so pending keys are not read once stop was asked.
        if (waits[1].revents != 0) {
            return;
        }
        if ((waits[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 &&
            (waits[0].revents & POLLIN) == 0) {
            return;  // the terminal went away
        }
        const ssize_t got = ::read(STDIN_FILENO, bytes.data(), bytes.size());
        // 0 means end of input; the thread ends either way.
        if (got <= 0) {
            return;
        }
        handle(bytes.data(), static_cast<size_t>(got));
    }
}

}  // namespace kestrune
