// A copy of the loop, handed from the audio thread to the thread that saves the plug-in's state.
//
// A host may save while run() goes on in its audio thread, and the loop belongs to that thread:
// the saving thread never reads it while run() may write it. It asks for a copy and waits; run()
// copies a bounded chunk of the loop at the start of each call (a 256 KiB chunk, or more for
// long blocks: a small share of any block's time), and lets the block play on. The blocks played
// meanwhile overdub only the slots that the playhead passes, so each pass over the loop is
// followed by a pass over the slots swept during it; the swept stretch shrinks from pass to pass
// (a chunk is at least four blocks' worth of slots), and the last pass is made whole at the
// start of one call. A loop command during the copy (it may move the playhead, turn it round or
// write any slot) starts the copy again; after a few such restarts the next call copies the
// whole loop at once, so a copy always ends.
//
// Guaranteed: the saved loop is the loop exactly as it stood at the start of one run() call,
// between two blocks: every slot, the length, position, marker, direction, speed and channels
// of that one instant.
//
// When the host has deactivated the plug-in, run() cannot come, and the saving thread copies the
// loop itself at once. When the host keeps it active but has stopped calling run() (no call for
// 50 ms and four blocks' time), the saving thread takes the loop from the audio thread and copies
// it itself: each thread raises a flag of its own, then looks at the other's, with a full
// barrier between on both sides (on Linux the kernel's membarrier, called by the saving thread,
// makes the audio thread's side a compiler barrier; without it both flags are sequentially
// consistent), so that one of them always sees the other. A run() that starts while the saving
// thread holds the loop leaves the loop alone: it plays silence and drops its block's MIDI.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "loop/looper.h"

namespace kestrune::lv2 {

class LoopSnapshot {
public:
    LoopSnapshot(int32_t maxSlots, uint32_t sampleRate);

    // Saving thread. The loop at one instant between two blocks. `running` says whether the host
    // has activated the plug-in, and so may call run() meanwhile. The view lasts until the next
    // take(). Throws std::bad_alloc when the first save finds no memory for the copy.
    SavedLoop take(const Looper& looper, bool running);

    // The audio thread's side, for the length of one run() call. The looper is the plug-in's
    // only while owns() is true; the destructor tells how far the block moved the playhead.
    class AudioTurn {
    public:
        AudioTurn(LoopSnapshot& snapshot, const Looper& looper, uint32_t frames)
            : snapshot(snapshot), looper(looper), frames(frames),
              owned(snapshot.enterRun(looper, frames)) {}
        ~AudioTurn() {
            if (owned) {
                snapshot.leaveRun(looper, frames);
            }
        }
        AudioTurn(const AudioTurn&) = delete;
        AudioTurn& operator=(const AudioTurn&) = delete;
        bool owns() const { return owned; }

    private:
        LoopSnapshot& snapshot;
        const Looper& looper;
        uint32_t frames;
        bool owned;
    };

    // Audio thread: a MIDI message went to the looper. A loop command restarts a copy under way.
    void messagePlayed(uint8_t status, uint8_t data1, uint8_t data2) {
        if (copying && isLoopCommand(status, data1, data2)) {
            commandRan = true;
        }
    }

private:
    enum Stage : int { kIdle, kAsked, kReady };

    // A stretch of `count` slots from slot `first` on, wrapping at the loop's end; `done` of
    // them copied.
    struct Arc {
        int32_t first = 0;
        int32_t count = 0;
        int32_t done = 0;
    };

    static bool isLoopCommand(uint8_t status, uint8_t data1, uint8_t data2);

    bool enterRun(const Looper& looper, uint32_t frames) {
        announceRun();
        if (saverHolds.load(std::memory_order_seq_cst)) {
            turn.store(++turns, std::memory_order_release);
            return false;
        }
        if (stage.load(std::memory_order_acquire) == kAsked) {
            serve(looper, frames);
        }
        return true;
    }
    void leaveRun(const Looper& looper, uint32_t frames) {
        if (copying) {
            sweep(looper, frames);
        }
        if (frames != blockFrames) {
            blockFrames = frames;
            lastFrames.store(frames, std::memory_order_relaxed);
        }
        turn.store(++turns, std::memory_order_release);
    }
    // Raises the audio thread's flag before it looks at the saving thread's. With membarrier the
    // saving thread's call puts a full barrier into this thread wherever it stands, and a compiler
    // barrier is enough here; without, both sides' flags are sequentially consistent.
    void announceRun() {
        if (membarrierAvailable) {
            turn.store(++turns, std::memory_order_relaxed);
            std::atomic_signal_fence(std::memory_order_seq_cst);
        } else {
            turn.store(++turns, std::memory_order_seq_cst);
        }
    }

    // Audio thread.
    void serve(const Looper& looper, uint32_t frames);
    void startCopy(const Looper& looper);
    bool loopChanged(const Looper& looper) const;
    size_t copyArc(size_t budget);
    void nextPass(const Looper& looper);
    void sweep(const Looper& looper, uint32_t frames);
    void finish(const Looper& looper);

    // Saving thread.
    bool waitForAudioThread();
    bool holdLoop();
    void copyWhole(const Looper& looper);

    int32_t maxSlots;
    uint32_t rate;
    bool membarrierAvailable;
    std::vector<float> slots;  // sized on the first save and kept: run() writes into it
    SavedLoop copy;

    std::atomic<int> stage{kIdle};
    // Odd while run() is under way (its flag), and counting its calls (the saving thread sees from
    // it whether the audio runs at all). Only the audio thread writes it, from its copy `turns`.
    std::atomic<uint32_t> turn{0};
    uint32_t turns = 0;
    std::atomic<bool> saverHolds{false};
    std::atomic<uint32_t> lastFrames{0};  // the last block's frames
    uint32_t blockFrames = 0;

    // The copy under way: the audio thread's, or the saving thread's while it holds the loop.
    bool copying = false;
    bool commandRan = false;
    int restarts = 0;
    const float* source = nullptr;
    int32_t length = 0;
    bool reverse = false;
    Arc pass;
    int32_t sweptFrom = 0;  // the playhead when the pass began
    int32_t swept = 0;      // slots it has passed since, at most the loop's length
};

}  // namespace kestrune::lv2
