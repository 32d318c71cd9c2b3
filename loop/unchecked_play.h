// Playing without recording, the most common block, with no check per input sample.
//
// The audio path turns an input sample that is not finite into silence, so that a host's glitch
// cannot poison the loop. That check costs three vector operations per four samples, about a
// third of a run that only plays. A run that only plays leaves the loop as it was, so it can go
// first without the check and add up its outputs on the way (one operation per four samples): the
// sum is finite exactly when every input was (or, in the rare case, a sum of huge values or a
// loop slot overflowed). When it is not, the caller plays the run again with the check, over the
// same inputs, and the results are those of the checked run, bit for bit.
#pragma once

#include <cstdint>

#include "loop/sample_arrays.h"

namespace kestrune {

// Plays `frames` frames of a steady run from slot `loop` on, forwards or backwards, with one or
// two channels (in1 unused in mono; out1 gets out0's samples), without recording. Returns true
// when the outputs are final, false when an input was not finite and the run must be played
// again checked.
using UncheckedPlay = bool (*)(const float* loop, const float* in0, const float* in1, float* out0,
                               float* out1, int32_t frames, float loopMix, float dryMix);

// Indexed by [wide][channels - 1][reverse], `wide` for eight samples a vector (only where
// wideVectors() is true); all null where the processor has no vectors to play with.
extern const UncheckedPlay kUncheckedPlay[2][2][2];

// The same for any block, which returns false too when an output shares memory with an input or
// with the other output (the inputs must survive a first pass, and several frames at a time must
// give what frame order gives). Inline: a short block's fixed cost is mostly calls.
inline bool playUnchecked(bool wide, int32_t channels, bool reverse, const float* loop,
                          const float* in0, const float* in1, float* out0, float* out1,
                          int32_t frames, float loopMix, float dryMix) {
    const UncheckedPlay play = kUncheckedPlay[wide][channels - 1][reverse];
    if (play == nullptr ||
        layoutOf(in0, channels == 2 ? in1 : nullptr, out0, out1, frames) != ArrayLayout::Apart) {
        return false;
    }
    return play(loop, in0, in1, out0, out1, frames, loopMix, dryMix);
}

}  // namespace kestrune
