// The process callback's durations, counted in buckets of 10 ns, for a median beside the mean.
// The mean of wall-clock durations counts the time the thread spent descheduled or in interrupts,
// which on a virtual machine swings from run to run far more than the callback's own work; the
// median does not.
//
// One writer (the audio thread), any number of readers. The buckets are allocated up front; a
// sample is one relaxed load and store of its bucket (no read-modify-write: nobody else writes),
// so recording never waits, locks or allocates. A reader sees each bucket whole, possibly a block
// behind, which is all a figure read after the fact needs.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace kestrune {

class DurationHistogram {
public:
    static constexpr uint64_t kBucketNanoseconds = 10;
    // Up to 50 us (longer calls share the last bucket): a block of 256 frames takes a few.
    static constexpr size_t kBuckets = 5000;

    DurationHistogram() : buckets(std::make_unique<std::atomic<uint64_t>[]>(kBuckets + 1)) {}

    // Writer only.
    void add(uint64_t nanoseconds) {
        std::atomic<uint64_t>& bucket =
            buckets[std::min<uint64_t>(nanoseconds / kBucketNanoseconds, kBuckets)];
        bucket.store(bucket.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }

    // Any thread: the middle duration in nanoseconds, as the middle of its bucket (the lower edge
    // of the last bucket when it lies there), or 0 when nothing was added.
    uint64_t median() const {
        uint64_t count = 0;
        for (size_t i = 0; i <= kBuckets; ++i) {
            count += buckets[i].load(std::memory_order_relaxed);
        }
        uint64_t seen = 0;
        for (size_t i = 0; i < kBuckets && count > 0; ++i) {
            seen += buckets[i].load(std::memory_order_relaxed);
            if (2 * seen >= count) {
                return i * kBucketNanoseconds + kBucketNanoseconds / 2;
            }
        }
        return count > 0 ? kBuckets * kBucketNanoseconds : 0;
    }

private:
    std::unique_ptr<std::atomic<uint64_t>[]> buckets;
};

}  // namespace kestrune
