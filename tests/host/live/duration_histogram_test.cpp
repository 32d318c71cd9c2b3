// The callback's durations in buckets, and their median.
#include "host/live/duration_histogram.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrune {

namespace {

struct MedianCase {
    const char* what;
    std::vector<uint64_t> nanoseconds;
    uint64_t median;
};

TEST(DurationHistogram, MedianIsTheMiddleOfTheMiddleDurationsBucket) {
    // The expectations fit buckets 10 ns wide, each reported at its middle: 1234 lies in
    // 1230..1240 and gives 1235, and of 100, 200, 300, 400 the lower middle 200 gives 205; an
    // empty histogram reports 0, and durations past the last bucket report 50000.
    const std::vector<MedianCase> cases{
        {"nothing added", {}, 0},
        {"one", {1234}, 1235},
        {"odd count, outliers either side", {3, 500, 505, 509, 90000}, 505},
        {"even count: the lower middle", {100, 200, 300, 400}, 205},
        {"a preempted minority does not move it", {400, 410, 420, 40000, 45000}, 425},
        {"beyond the last bucket", {60000, 70000, 80000}, 50000},
    };
    for (const MedianCase& c : cases) {
        // A fresh histogram for each case, so no case's durations count in another's.
        DurationHistogram histogram;
        for (const uint64_t ns : c.nanoseconds) {
            histogram.add(ns);
        }
        EXPECT_EQ(histogram.median(), c.median) << c.what;
    }
}

}  // namespace

}  // namespace kestrune
