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
        if (capacity - (written - readCount.load(std::memory_order_acquire)) < frames) {
            return false;
        }
        const size_t start = written % capacity;
        const size_t first = std::min(frames, capacity - start);
        for (size_t ch = 0; ch < buffers.size(); ++ch) {
            std::copy_n(channels[ch], first, buffers[ch].data() + start);
            std::copy_n(channels[ch] + first, frames - first, buffers[ch].data());
        }
        writeCount.store(written + frames, std::memory_order_release);
        prefetchForWriting((written + frames) % capacity, frames);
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
    // The ring is larger than the caches: the slots the next block will take were last touched
    // seconds ago. Asking for them now, without waiting, spares the next block the misses.
    void prefetchForWriting(size_t start, size_t frames) const {
        constexpr size_t kLine = 64 / sizeof(float);
        const size_t end = std::min(start + frames, capacity);
        for (const auto& buffer : buffers) {
            for (size_t i = start; i < end; i += kLine) {
                __builtin_prefetch(buffer.data() + i, 1, 3);
            }
        }
    }

    std::vector<std::vector<float>> buffers;
    size_t capacity;
    alignas(64) std::atomic<uint64_t> readCount{0};
    alignas(64) std::atomic<uint64_t> writeCount{0};
};

}  // namespace kestrune
