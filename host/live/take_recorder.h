// Records what the plug-in plays: the audio thread hands each block to a ring (never waiting), and
// a disk thread of the recorder's own drains the ring into a sink (the take's audio file). When
// the disk falls so far behind that a block does not fit, the block is left out and counted: the
// take is then shorter by that many frames, and the owner says so.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "host/audio/audio_stream.h"
#include "host/live/sample_ring.h"

namespace kestrune {

class TakeRecorder {
public:
    // Starts the disk thread; `sink` must outlive the recorder.
    TakeRecorder(AudioSink& sink, size_t channels, size_t ringFrames);
    // Stops the disk thread without waiting for what is left in the ring.
    ~TakeRecorder();
    TakeRecorder(const TakeRecorder&) = delete;
    TakeRecorder& operator=(const TakeRecorder&) = delete;

    // Audio thread: one block of every channel. True when the block went into the ring; then
    // `peak` is raised to the block's largest magnitude (NaNs count for nothing).
    bool record(const float* const* channels, size_t frames, float& peak) {
        if (!ring.write(channels, frames, peak)) {
            // The audio thread alone writes it: a load and a store, no read-modify-write.
            lost.store(lost.load(std::memory_order_relaxed) + frames, std::memory_order_relaxed);
            return false;
        }
        return true;
    }

    // Audio thread: asks for what `record` touches first, without waiting for it.
    [[gnu::always_inline]] void prefetch() const { ring.prefetchForWrite(); }

    // Any thread: frames left out so far, frames written to the sink so far.
    uint64_t lostFrames() const { return lost.load(std::memory_order_relaxed); }
    uint64_t writtenFrames() const { return written.load(std::memory_order_relaxed); }

    // After the last `record`: writes what the ring still holds and stops the disk thread. A sink
    // that failed (a full disk) has its error thrown here.
    void finish();

private:
    void drain();
    bool writeWaiting();

    SampleRing ring;
    AudioSink& sink;
    std::vector<const float*> pieces;  // the disk thread's view of the ring
    std::atomic<uint64_t> lost{0};
    std::atomic<uint64_t> written{0};
    std::mutex stopping;  // the disk thread's wake-up only, never the audio thread's
    std::condition_variable wake;
    bool stopRequested = false;
    bool drainToEnd = false;
    std::exception_ptr failure;
    std::thread disk;
};

}  // namespace kestrune
