#include "fuzz/loop_invariants.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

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

}  // namespace

void failLooperCheck(const char* action, const char* broken, const Looper& looper) {
    std::fprintf(stderr, "after %s: %s (loopLength %d, position %d, channels %d, recordLevel %g)\n",
                 action, broken, looper.loopLength(), looper.position(), looper.channels(),
                 static_cast<double>(looper.recordLevel()));
    std::abort();
}

void checkLooperInvariants(const Looper& looper, const char* action) {
    // What the audio path relies on: a loop that the looper would take back as a saved one (at
    // least one slot and no more than any command makes, the position inside it, one or two
    // channels).
    if (!looper.hasLoop()) {
        failLooperCheck(action, "no loop", looper);
    }
    if (const std::optional<std::string_view> why = Looper::whyRefused(looper.savedLoop())) {
        failLooperCheck(action, std::string(*why).c_str(), looper);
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
