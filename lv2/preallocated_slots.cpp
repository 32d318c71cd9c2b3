/*
 * Allocates both buffers up front, zero-filled, and lends them out one at a time: take() marks the
 * first allocated free buffer in use, and giveBack() frees whichever buffer has the given address.
 */
#include "lv2/preallocated_slots.h"

#include <algorithm>
#include <new>

namespace kestrune::lv2 {

PreallocatedSlots::PreallocatedSlots(int32_t slots) : slotsEach(slots) {
    for (Buffer& buffer : buffers) {
        // A failed allocation leaves the buffer null rather than throwing; take() then skips it.
        buffer.slots.reset(new (std::nothrow) float[static_cast<size_t>(slotsEach)]);
        if (buffer.slots) {
            std::fill_n(buffer.slots.get(), slotsEach, 0.0f);
        }
    }
}

float* PreallocatedSlots::take(int32_t count) {
    if (count < 0 || count > slotsEach) {
        return nullptr;
    }
    for (Buffer& buffer : buffers) {
        if (buffer.slots && !buffer.inUse) {
            buffer.inUse = true;
            return buffer.slots.get();
        }
    }
    return nullptr;
}

void PreallocatedSlots::giveBack(float* slots) {
    for (Buffer& buffer : buffers) {
        if (buffer.slots.get() == slots) {
            buffer.inUse = false;
        }
    }
}

}  // namespace kestrune::lv2
