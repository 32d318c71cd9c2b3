// Reads keys from standard input on a thread of its own while a KeyboardMode is active, and sends
// each key's command through its own queue to the audio thread. '?' asks the main thread to show
// the keys. Escape sequences (arrows, function keys) are skipped whole.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "host/live/command_queue.h"
#include "host/live/wake_pipe.h"

namespace kestrune {

class KeyReader {
public:
    KeyReader(CommandQueue& queue, size_t parameterCount);
    // Starts reading keys.
    void start();
    // Stops and joins the thread.
    ~KeyReader();
    KeyReader(const KeyReader&) = delete;
    KeyReader& operator=(const KeyReader&) = delete;

    // True once after '?' was pressed.
    bool takeHelpRequest() { return helpRequested.exchange(false); }
    uint64_t keysDropped() const { return dropped.load(); }

    // The reader's work on a run of bytes as they came in; public for the tests.
    void handle(const char* bytes, size_t count);

private:
    void read();

    CommandQueue& queue;
    size_t parameters;
    std::atomic<bool> helpRequested{false};
    std::atomic<uint64_t> dropped{0};
    WakePipe stopping;
    std::thread reader;
};

}  // namespace kestrune
