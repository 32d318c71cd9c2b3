// A copy of the loop, handed from the audio thread to the thread that saves the plug-in's state.
//
// A host may save while run() goes on in its audio thread, and the loop belongs to that thread:
// the saving thread asks for a copy and waits, and run() makes it at the start of its next call,
// between two blocks, in one pass over the loop (about what a Double command costs) with no lock.
// When run() is not being called (the plug-in is not active, or run() has not taken the request
// within a second), the saving thread copies the loop itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "loop/looper.h"

namespace kestrune::lv2 {

class LoopSnapshot {
public:
    explicit LoopSnapshot(int32_t maxSlots) : maxSlots(maxSlots) {}

    // Saving thread. The loop at one instant between two blocks. `running` says whether the host
    // has activated the plug-in, and so may call run() meanwhile. The view lasts until the next
    // take(). Throws std::bad_alloc when the first save finds no memory for the copy.
    SavedLoop take(const Looper& looper, bool running);

    // Audio thread, at the start of every run(): makes the copy when one is asked for.
    void serve(const Looper& looper) {
        if (stage.load(std::memory_order_relaxed) == kAsked) {
            copyForSaver(looper);
        }
    }

private:
    enum Stage : int { kIdle, kAsked, kCopying, kReady };

    void copyForSaver(const Looper& looper);
    void copyFrom(const Looper& looper);
    bool waitForAudioThread();

    int32_t maxSlots;
    std::vector<float> slots;  // sized on the first save and kept: run() writes into it
    SavedLoop copy;
    std::atomic<int> stage{kIdle};
};

}  // namespace kestrune::lv2
