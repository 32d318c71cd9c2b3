// What one loop command may do to the loop's length, checked after each command the fuzzer sends
// on its own: each reshaping command gives exactly the length it promises, within its size limit,
// and refuses only where the limit says so. A broken rule aborts, which the fuzzer reports as a
// finding together with the input that led to it.
#pragma once

#include <cstdint>

#include "fuzz/fuzz_events.h"
#include "loop/looper.h"

namespace kestrune {

// What a command's outcome depends on.
struct LoopShape {
    int32_t length;
    int32_t channels;
    bool halfSpeed;
};

inline LoopShape shapeOf(const Looper& looper) {
    return {looper.loopLength(), looper.channels(), looper.halfSpeed()};
}

void checkCommandOutcome(const FuzzMidi& command, const LoopShape& before, const LoopShape& after);

}  // namespace kestrune
