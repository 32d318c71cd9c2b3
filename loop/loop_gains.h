// The loop's three gains: the values a program keeps, and the copy a looper plays with, which a
// plug-in face may set from another thread than the one that processes the blocks.
#pragma once

#include <atomic>

namespace kestrune {

// The audio path's three working values, as a new loop effect plays with them.
struct LoopGains {
    float feedback = 0.95f;  // on a slot's old content whenever the audio path writes that slot
    float loopMix = 1.0f;    // of the loop in the output
    float dryMix = 0.0f;     // of the input in the output
};

// The gains a looper plays with. Each gain is an atomic of its own, written and read with relaxed
// order: any thread may set one while another processes a block, and the block reads each gain
// once, at its start. Nothing orders the three against each other, so a block that starts while
// setAll() runs in another thread may take some gains from before the call and some from after
// it; the next block takes all three.
class SharedGains {
public:
    SharedGains() { setAll(LoopGains{}); }
    SharedGains(const SharedGains&) = delete;
    SharedGains& operator=(const SharedGains&) = delete;

    void setAll(const LoopGains& gains) {
        feedback.store(gains.feedback, std::memory_order_relaxed);
        loopMix.store(gains.loopMix, std::memory_order_relaxed);
        dryMix.store(gains.dryMix, std::memory_order_relaxed);
    }
    // One gain, e.g. set(&LoopGains::dryMix, 0.5f); the others are not touched.
    void set(float LoopGains::*gain, float value) {
        shared(gain).store(value, std::memory_order_relaxed);
    }
    LoopGains get() const {
        return {feedback.load(std::memory_order_relaxed), loopMix.load(std::memory_order_relaxed),
                dryMix.load(std::memory_order_relaxed)};
    }

private:
    // Every float member of LoopGains is one of the three.
    static_assert(sizeof(LoopGains) == 3 * sizeof(float));
    std::atomic<float>& shared(float LoopGains::*gain) {
        if (gain == &LoopGains::feedback) {
            return feedback;
        }
        return gain == &LoopGains::loopMix ? loopMix : dryMix;
    }

    // A lock would break the audio path's promise to lock nothing.
    static_assert(std::atomic<float>::is_always_lock_free);
    std::atomic<float> feedback;
    std::atomic<float> loopMix;
    std::atomic<float> dryMix;
};

}  // namespace kestrune
