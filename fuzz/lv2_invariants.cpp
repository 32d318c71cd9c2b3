/*
 * Checks an LV2 instance after an action: the looper's invariants, then that its loop lies within
 * the preallocated slot store's capacity and has the edition's channel count.
 */
#include "fuzz/lv2_invariants.h"

#include "fuzz/loop_invariants.h"

namespace kestrune {

void checkLv2Invariants(const lv2::LoopPlugin& plugin, int32_t channels, const char* action) {
    const Looper& looper = plugin.looper();
    checkLooperInvariants(looper, action);
    const float* const loop = looper.loop().data();
    const lv2::PreallocatedSlots& store = plugin.slotStore();
    if (!store.holds(loop) || looper.loopLength() > store.capacity()) {
        failLooperCheck(action, "the loop is not in one of the buffers made at instantiation",
                        looper);
    }
    if (looper.channels() != channels) {
        failLooperCheck(action, "the loop's channel count is not the edition's", looper);
    }
}

}  // namespace kestrune
