// One program of the bank: the three parameter values and a name of at most 23 characters.
#pragma once

#include "loop/loop_gains.h"

namespace kestrune {

struct LoopProgram {
    static constexpr int kNameSize = 24;

    LoopGains gains;
    char name[kNameSize] = "Basic";
};

}  // namespace kestrune
