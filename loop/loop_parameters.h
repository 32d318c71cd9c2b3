// The loop effect's three parameters, declared once: their indexes, names and labels, and the gain
// that each one sets, in the current program and in the looper alike.
#pragma once

#include <cstdint>

#include "loop/looper.h"

namespace kestrune {

enum LoopParameter : int32_t { kFeedback, kLoopMix, kDryMix, kNumLoopParameters };

struct LoopParameterInfo {
    LoopParameter index;
    const char* name;
    const char* label;
    float LoopGains::*gain;  // of a program (LoopProgram::gains) and of the looper
};

// Values are stored as the host gives them, unscaled: the label says "%", the display shows the
// number itself.
inline constexpr LoopParameterInfo kLoopParameters[kNumLoopParameters] = {
    {kFeedback, "Feedback", "%", &LoopGains::feedback},
    {kLoopMix, "Loop Mix", "%", &LoopGains::loopMix},
    {kDryMix, "Dry Mix", "%", &LoopGains::dryMix},
};

// Each row sits at its own index, so that kLoopParameters[index] is that parameter.
static_assert([] {
    for (int32_t i = 0; i < kNumLoopParameters; ++i) {
        if (kLoopParameters[i].index != i) {
            return false;
        }
    }
    return true;
}());

constexpr bool isLoopParameter(int32_t index) { return index >= 0 && index < kNumLoopParameters; }

}  // namespace kestrune
