// What an LV2 edition's instance keeps besides the looper's invariants: its loop in one of the
// buffers made at instantiation, and the edition's channel count. A broken one aborts.
#pragma once

#include <cstdint>

#include "lv2/loop_plugin.h"

namespace kestrune {

void checkLv2Invariants(const lv2::LoopPlugin& plugin, int32_t channels, const char* action);

}  // namespace kestrune
