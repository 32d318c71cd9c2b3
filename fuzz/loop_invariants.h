// The loop state's invariants, checked after every host action. A broken one aborts, which the
// fuzzer reports as a finding together with the input that led to it.
#pragma once

#include "frame/vst2.h"
#include "loop/looper.h"

namespace kestrune {

// The looper of the loop effect behind `record`; aborts, naming the action after which it looked,
// when the record leads elsewhere.
const Looper& looperOf(AEffect* record, const char* action);

// The effect behind the record, its looper checked and its loop one live array of exactly
// loopLength slots.
void checkLoopInvariants(AEffect* record, const char* action);

// What every edition's looper keeps: a consistent loop within its cap, the record level on its
// ramp, finite gains.
void checkLooperInvariants(const Looper& looper, const char* action);

// Reports a broken invariant with the looper's state and aborts.
[[noreturn]] void failLooperCheck(const char* action, const char* broken, const Looper& looper);

}  // namespace kestrune
