// Loop buffers made before the audio starts, so that the commands that make a new loop take
// their memory without allocating on the audio thread.
//
// Every command that reshapes the loop builds the new loop in a second buffer while the first
// still holds the old one, then lets the old one go: two buffers of the longest loop the looper
// can make with this many channels are all it ever needs. They are written once when made, so
// that their pages are in memory before the audio thread touches them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "loop/looper.h"

namespace kestrune::lv2 {

class PreallocatedSlots : public SlotStore {
public:
    // Two buffers of `slotsEach` slots; complete() tells whether memory for both could be had.
    explicit PreallocatedSlots(int32_t slotsEach);

    bool complete() const { return buffers[0].slots && buffers[1].slots; }
    int32_t capacity() const { return slotsEach; }
    // Whether `slots` is one of the two buffers.
    bool holds(const float* slots) const {
        return slots == buffers[0].slots.get() || slots == buffers[1].slots.get();
    }

    // The free buffer, or null when `count` does not fit or both are in use.
    float* take(int32_t count) override;
    void giveBack(float* slots) override;

private:
    struct Buffer {
        std::unique_ptr<float[]> slots;
        bool inUse = false;
    };
    int32_t slotsEach;
    std::array<Buffer, 2> buffers;
};

}  // namespace kestrune::lv2
