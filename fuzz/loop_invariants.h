// The loop state's invariants, checked after every host action. A broken one aborts, which the
// fuzzer reports as a finding together with the input that led to it.
#pragma once

#include "frame/vst2.h"
#include "loop/looper.h"

namespace kestrune {

// The looper of the loop effect behind `record`; aborts, naming the action after which it looked,
// when the record leads elsewhere.
const Looper& looperOf(AEffect* record, const char* action);

void checkLoopInvariants(AEffect* record, const char* action);

}  // namespace kestrune
