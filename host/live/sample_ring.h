// A single-producer, single-consumer ring of audio frames, one array per channel, between the
// audio thread (which writes whole blocks or nothing) and a thread that reads them out.
//
// The writer copies a block into the free slots and then publishes it by storing the write
// count with release; the reader loads it with acquire, uses the frames and frees them by storing
// the read count with release. Neither side waits or allocates after construction.
//
// The audio thread runs a block every millisecond or so and the machine does other work between
// two, so what it touches here is often out of the caches: everything the writer needs (where
// the channels lie, where the next block goes, the read count as it last saw it) is on one cache
// line, the channels are one allocation, and the reader's count is looked at only when the ring
// seems full. The block's slots, which the ring last used seconds ago, are written around the
// caches (`copyAroundCaches`).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/live/streaming_copy.h"

namespace kestrune {

class SampleRing {
public:
    SampleRing(size_t channels, size_t capacityFrames)
        : samples(channels * capacityFrames), channelTotal(channels), capacity(capacityFrames) {}

    size_t channelCount() const { return channelTotal; }
    size_t capacityFrames() const { return capacity; }

    // Writer: the block, `frames` frames of each channel, whole, or false when it does not fit.
    // `peak` is raised to the largest magnitude among the samples written (NaNs count for
    // nothing): a meter of the block needs no pass of its own.
    bool write(const float* const* channels, size_t frames, float& peak) {
        publishWritten();
        const uint64_t written = writtenCount.load(std::memory_order_relaxed);
        if (capacity - (written - readSeen) < frames) {
            readSeen = readCount.load(std::memory_order_acquire);
            if (capacity - (written - readSeen) < frames) {
                return false;
            }
        }
        const size_t start = writePosition;
        const size_t first = std::min(frames, capacity - start);
        float* channel = samples.data();
        for (size_t ch = 0; ch < channelTotal; ++ch, channel += capacity) {
            peak = copyAroundCaches(channels[ch], first, channel + start, peak);
            if (first < frames) {
                peak = copyAroundCaches(channels[ch] + first, frames - first, channel, peak);
            }
        }
        writePosition = first < frames ? frames - first : start + frames;
        if (writePosition == capacity) {
            writePosition = 0;
        }
        writtenCount.store(written + frames, std::memory_order_relaxed);
        return true;
    }

    // Hands the blocks written so far to the reader. `write` does it for the blocks before its
    // own, at its start: by then their streaming stores have long reached memory, and the fence
    // that orders them before the count costs nothing, while right after the copy it would wait
    // for every one of them. After the last `write`, the thread that stopped the writer (and
    // so sees all it did) calls it for the last block.
    void publishWritten() {
        const uint64_t written = writtenCount.load(std::memory_order_relaxed);
        if (writeCount.load(std::memory_order_relaxed) != written) {
            publishStreamedCopies();
            writeCount.store(written, std::memory_order_release);
        }
    }

    // Writer: asks for the writer's line, without waiting for it. Called well before the write
    // (the callback does before it runs the plug-in), it comes in meanwhile. The slots are not
    // asked for: the copy's stores go around the caches. Always inlined, as every function that
    // only prefetches: g++ drops the call of a function that has no effect it can see.
    [[gnu::always_inline]] void prefetchForWrite() const { __builtin_prefetch(&samples, 1, 3); }

    // Reader: the frames waiting that lie in one piece, as pointers into the ring (`channels`
    // gets channelCount() of them); valid until `release`.
    size_t readable(const float** channels) const {
        const uint64_t read = readCount.load(std::memory_order_relaxed);
        const auto waiting = static_cast<size_t>(writeCount.load(std::memory_order_acquire) - read);
        const size_t start = read % capacity;
        for (size_t ch = 0; ch < channelTotal; ++ch) {
            channels[ch] = samples.data() + ch * capacity + start;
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

    // The writer's line: read-only after construction but for the last three, which only the
    // writer uses, and the count it publishes.
    alignas(64) std::vector<float> samples;  // channel after channel, `capacity` frames each
    size_t channelTotal;
    size_t capacity;
    size_t writePosition = 0;
    uint64_t readSeen = 0;
    // Ahead of writeCount by the block not yet handed over; atomic only for `publishWritten`
    // from the thread that stopped the writer.
    std::atomic<uint64_t> writtenCount{0};
    std::atomic<uint64_t> writeCount{0};
    alignas(64) std::atomic<uint64_t> readCount{0};
};

}  // namespace kestrune
