// The loop effect's three parameters, declared once: their indexes, names, labels, ranges and
// defaults, how their values are shown, and the gain that each one sets, in the current program
// and in the looper alike. Both plug-in faces and the host read them here.
#pragma once

#include <cstdint>

#include "loop/loop_gains.h"

namespace kestrune {

enum LoopParameter : int32_t { kFeedback, kLoopMix, kDryMix, kNumLoopParameters };

struct LoopParameterInfo {
    LoopParameter index;
    const char* name;
    const char* label;
    float LoopGains::*gain;  // of a program (LoopProgram::gains) and of the looper
    float minimum;
    float maximum;

    // What a new effect plays with: the gain's value in a default LoopGains.
    constexpr float defaultValue() const { return LoopGains{}.*gain; }
};

// Values are stored as the host gives them, unscaled and unclamped (the range is what a host
// offers): the label says "%", and the display shows the number itself, as the frame's
// formatFloat writes it ("0.949999").
inline constexpr LoopParameterInfo kLoopParameters[kNumLoopParameters] = {
    {kFeedback, "Feedback", "%", &LoopGains::feedback, 0.0f, 1.0f},
    {kLoopMix, "Loop Mix", "%", &LoopGains::loopMix, 0.0f, 1.0f},
    {kDryMix, "Dry Mix", "%", &LoopGains::dryMix, 0.0f, 1.0f},
};

// Each row sits at its own index, so that kLoopParameters[index] is that parameter, and its
// default lies in its range.
static_assert([] {
    for (int32_t i = 0; i < kNumLoopParameters; ++i) {
        const LoopParameterInfo& row = kLoopParameters[i];
        if (row.index != i || row.defaultValue() < row.minimum ||
            row.defaultValue() > row.maximum) {
            return false;
        }
    }
    return true;
}());

constexpr bool isLoopParameter(int32_t index) { return index >= 0 && index < kNumLoopParameters; }

}  // namespace kestrune
