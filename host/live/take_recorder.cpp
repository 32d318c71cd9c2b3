#include "host/live/take_recorder.h"

#include <chrono>

#include "host/live/thread_name.h"

namespace kestrune {

namespace {

// How often the disk thread looks at the ring: the audio thread never wakes it (that would be a
// system call in the callback), so the ring must hold several such intervals. Rarely enough that
// its wake-ups (which on a virtual machine cost as much as the writing) do not add up.
constexpr std::chrono::milliseconds kDrainInterval{250};

}  // namespace

TakeRecorder::TakeRecorder(AudioSink& target, size_t channels, size_t ringFrames)
    : ring(channels, ringFrames), sink(target), pieces(channels), disk([this] { drain(); }) {}

TakeRecorder::~TakeRecorder() {
    {
        const std::lock_guard<std::mutex> guard(stopping);
        stopRequested = true;
    }
    wake.notify_one();
    if (disk.joinable()) {
        disk.join();
    }
}

void TakeRecorder::finish() {
    ring.publishWritten();
    {
        const std::lock_guard<std::mutex> guard(stopping);
        stopRequested = true;
        drainToEnd = true;
    }
    wake.notify_one();
    if (disk.joinable()) {
        disk.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void TakeRecorder::drain() {
    nameThisThread("kestrune-take");
    try {
        std::unique_lock<std::mutex> guard(stopping);
        while (!stopRequested) {
            guard.unlock();
            while (writeWaiting()) {
            }
            guard.lock();
            wake.wait_for(guard, kDrainInterval, [this] { return stopRequested; });
        }
        if (drainToEnd) {
            guard.unlock();
            while (writeWaiting()) {
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
}

// Writes the frames that lie in one piece; false when there were none.
bool TakeRecorder::writeWaiting() {
    const size_t frames = ring.readable(pieces.data());
    if (frames == 0) {
        return false;
    }
    sink.write(pieces.data(), static_cast<int64_t>(frames));
    ring.release(frames);
    written.fetch_add(frames, std::memory_order_relaxed);
    return true;
}

}  // namespace kestrune
