#include "fuzz/loop_invariants.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "fuzz/array_blocks.h"
#include "loop/loop_effect.h"

namespace kestrune {

namespace {

// The record level ramps in steps of 0.005 from 0 towards 1 and back, overshooting by one step.
constexpr float kLowestLevel = -0.0051f;
constexpr float kHighestLevel = 1.0051f;

// The buffer must be one live block of exactly loopLength slots.
bool bufferHoldsLoop(const Looper& looper) {
    return liveArrayBlockSize(looper.loop().data()) ==
           static_cast<size_t>(looper.loopLength()) * sizeof(float);
}

// What the audio path relies on: a loop of at least one slot, the position inside it, one or two
// channels.
bool consistent(const Looper& looper) {
    return looper.hasLoop() && looper.loopLength() >= 1 && looper.position() >= 0 &&
           looper.position() < looper.loopLength() &&
           (looper.channels() == 1 || looper.channels() == 2);
}

}  // namespace

void failLooperCheck(const char* action, const char* broken, const Looper& looper) {
    std::fprintf(stderr, "after %s: %s (loopLength %d, position %d, channels %d, recordLevel %g)\n",
                 action, broken, looper.loopLength(), looper.position(), looper.channels(),
                 static_cast<double>(looper.recordLevel()));
    std::abort();
}

void checkLooperInvariants(const Looper& looper, const char* action) {
    if (!consistent(looper)) {
        failLooperCheck(action, "loop state broken", looper);
    }
    if (looper.loopLength() > Looper::kLongestLoop) {
        failLooperCheck(action, "loop grew past its cap", looper);
    }
    if (!(looper.recordLevel() >= kLowestLevel && looper.recordLevel() <= kHighestLevel)) {
        failLooperCheck(action, "record level left its ramp", looper);
    }
    const LoopGains& gains = looper.gains();
    if (!std::isfinite(gains.feedback) || !std::isfinite(gains.loopMix) ||
        !std::isfinite(gains.dryMix)) {
        failLooperCheck(action, "a working parameter is not finite", looper);
    }
}

const Looper& looperOf(AEffect* record, const char* action) {
    auto* effect = dynamic_cast<LoopEffect*>(static_cast<EffectBase*>(record->object));
    if (effect == nullptr) {
        std::fprintf(stderr, "after %s: the record no longer leads to the effect\n", action);
        std::abort();
    }
    return effect->looper();
}

void checkLoopInvariants(AEffect* record, const char* action) {
    const Looper& looper = looperOf(record, action);
    checkLooperInvariants(looper, action);
    if (!bufferHoldsLoop(looper)) {
        failLooperCheck(action, "loop buffer does not hold loopLength slots", looper);
    }
}

}  // namespace kestrune
