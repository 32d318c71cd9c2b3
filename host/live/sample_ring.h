// A single-producer, single-consumer ring of audio frames, one array per channel, between the
// audio thread (which writes whole blocks or nothing) and a thread that reads them out.
//
// The writer copies a block into the free slots and then publishes it by storing the write
// count with release; the reader loads it with acquire, uses the frames and frees them by storing
// the read count with release. Neither side waits or allocates after construction.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrune {

class SampleRing {
public:
    SampleRing(size_t channels, size_t capacityFrames)
        : buffers(channels, std::vector<float>(capacityFrames)), capacity(capacityFrames) {}

    size_t channelCount() const { return buffers.size(); }
    size_t capacityFrames() const { return capacity; }

    // Writer: the block, `frames` frames of each channel, whole, or false when it does not fit.
    bool write(const float* const* channels, size_t frames) {
        const uint64_t written = writeCount.load(std::memory_order_relaxed);
        if (capacity - (written - readSeen) < frames) {
            // Only now the reader's line: it frees slots a few times a second, the writer needs
            // to know of them only when its last look leaves too little room.
            readSeen = readCount.load(std::memory_order_acquire);
            if (capacity - (written - readSeen) < frames) {
                return false;
            }
        }
        const size_t start = writePosition;
        const size_t first = std::min(frames, capacity - start);
        for (size_t ch = 0; ch < buffers.size(); ++ch) {
            std::copy_n(channels[ch], first, buffers[ch].data() + start);
            if (first < frames) {
                std::copy_n(channels[ch] + first, frames - first, buffers[ch].data());
            }
        }
        writePosition = first < frames ? frames - first : start + frames;
        if (writePosition == capacity) {
            writePosition = 0;
        }
        writeCount.store(written + frames, std::memory_order_release);
        // The ring is larger than the caches: the slots the next block will take were last
        // touched seconds ago. Asking for them now, without waiting, spares the next block the
        // misses. (Written out here: in a function of its own, which has no effect the compiler
        // can see, the call was dropped.)
        const size_t end = std::min(writePosition + frames, capacity);
        for (const auto& buffer : buffers) {
            for (size_t i = writePosition; i < end; i += kFloatsPerLine) {
                __builtin_prefetch(buffer.data() + i, 1, 3);
            }
        }
        return true;
    }

    // Reader: the frames waiting that lie in one piece, as pointers into the ring (`channels`
    // gets channelCount() of them); valid until `release`.
    size_t readable(const float** channels) const {
        const uint64_t read = readCount.load(std::memory_order_relaxed);
        const auto waiting = static_cast<size_t>(writeCount.load(std::memory_order_acquire) - read);
        const size_t start = read % capacity;
        for (size_t ch = 0; ch < buffers.size(); ++ch) {
            channels[ch] = buffers[ch].data() + start;
        }
        return std::min(waiting, capacity - start);
    }

    // Reader: frees the first `frames` frames that `readable` showed.
    void release(size_t frames) {
        readCount.store(readCount.load(std::memory_order_relaxed) + frames,
                        std::memory_order_release);
    }

private:
    static constexpr size_t kFloatsPerLine = 64 / sizeof(float);

    std::vector<std::vector<float>> buffers;
    size_t capacity;
    alignas(64) std::atomic<uint64_t> readCount{0};
    // The writer's line: the count it publishes, and what only it uses (where the next block goes,
    // the read count as it last saw it).
    alignas(64) std::atomic<uint64_t> writeCount{0};
    size_t writePosition = 0;
    uint64_t readSeen = 0;
};

}  // namespace kestrune
