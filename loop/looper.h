// Looper: the loop engine. One loop buffer that the input is overdubbed into with feedback and
// that plays back under the dry signal, and the MIDI commands that reshape and steer it. It knows
// no plug-in interface: a plug-in face sets its gains and its channel count, hands it blocks of
// plain float arrays and MIDI messages as bytes, and saves and restores its loop.
//
// Threads: processBlock, processMidiMessage, setChannels and restoreLoop change the loop state
// and must be called one after another, never at the same time (a plug-in calls them from its
// audio thread); so must the readers of the loop state. setGains, setGain and gains() may come
// from any thread at any time (each gain is an atomic of its own, loop_gains.h): processBlock
// reads each gain once, at its start, so a change shows from the next block on.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "loop/denormal_guard.h"
#include "loop/loop_gains.h"
#include "loop/loop_length.h"
#include "loop/vector_width.h"

namespace kestrune {

// What a host's saved session keeps of a loop: all of its state but whether it is recording and
// the record level, which stay as they are when the loop is restored.
struct SavedLoop {
    std::span<const float> slots;  // the loop: loopLength slots, all channels together
    int32_t channels = 1;
    int32_t position = 0;
    int32_t marker = 0;
    bool reverse = false;
    bool halfSpeed = false;
};

// Where a looper's loop buffers come from and go back to: the heap, unless the owner supplies a
// store of buffers obtained before the audio starts (the LV2 edition does).
class SlotStore {
public:
    virtual ~SlotStore() = default;
    // A buffer of at least `count` slots, uninitialised, or null when none can be had.
    virtual float* take(int32_t count) = 0;
    // A buffer that take() handed out and the looper no longer uses.
    virtual void giveBack(float* slots) = 0;
};

class Looper {
public:
    // Frames a second of loop length, at every sample rate (loop_length.h).
    static constexpr int32_t kSlotsPerSecond = loop_length::kFramesPerSecond;
    static constexpr int32_t kInitialLength = loop_length::kDefaultSeconds * kSlotsPerSecond;
    // Loop length, Double and Mirror keep a loop within this many slots per channel.
    static constexpr int32_t kSizeLimitPerChannel = loop_length::kLongestSeconds * kSlotsPerSecond;
    // Half speed stops stretching here, so that repeated stretches cannot exhaust the host's
    // memory.
    static constexpr int32_t kStretchLimitPerChannel = 4 * kSizeLimitPerChannel;
    static constexpr int32_t kMaxChannels = 2;
    // No command makes a longer loop, whatever the channel count was when it ran.
    static constexpr int32_t kLongestLoop = kMaxChannels * kStretchLimitPerChannel;
    static constexpr int32_t kNumOutputs = 2;

    // A silent loop of kInitialLength slots, one channel, not recording, the default gains.
    Looper();
    // The same, with every loop buffer taken from `store`, which must outlive the looper.
    explicit Looper(SlotStore& store);
    ~Looper();
    Looper(const Looper&) = delete;
    Looper& operator=(const Looper&) = delete;

    // False when memory for the initial loop could not be had; such a looper does nothing.
    bool hasLoop() const { return state.loopBuffer != nullptr; }

    void setGains(const LoopGains& gains) { working.setAll(gains); }
    // One of the three gains, e.g. setGain(&LoopGains::dryMix, 0.5f); the others are not touched.
    void setGain(float LoopGains::*gain, float value) { working.set(gain, value); }
    LoopGains gains() const { return working.get(); }

    // How many input channels the next blocks carry, and so how the slots are interleaved: 1 or 2.
    // Any other count is ignored.
    void setChannels(int32_t count) {
        if (count == 1 || count == 2) {
            state.channels = count;
        }
    }

    // Plays and overdubs `frames` frames: reads channels() arrays from `inputs` and writes
    // kNumOutputs arrays to `outputs` (with one channel, output 1 is a copy of output 0). Every
    // array holds at least `frames` floats. Allocates nothing, locks nothing.
    void processBlock(const float* const* inputs, float* const* outputs, int32_t frames);
    // Sets the floating-point mode processBlock plays in for as long as it lives, and gives the
    // caller its own mode back after. A caller that plays one block in several stretches holds
    // one across them, so that the mode is set once rather than for each stretch.
    using FloatModeScope = DenormalGuard;

    // Runs the loop command of one MIDI message: its status byte (on any channel) and two data
    // bytes, 0 for a byte the message lacks. A data byte of 128..255 is no MIDI value: as a note,
    // a controller, a velocity or a length it runs nothing, as the sustain pedal's value it counts
    // as the pedal up.
    void processMidiMessage(uint8_t status, uint8_t data1, uint8_t data2);

    // The loop state. The span and SavedLoop views last until the next command or restore.
    std::span<const float> loop() const;
    int32_t loopLength() const { return state.loopLength; }
    int32_t position() const { return state.position; }
    int32_t marker() const { return state.marker; }
    int32_t channels() const { return state.channels; }
    float recordLevel() const { return state.recordLevel; }
    bool recording() const { return state.recording; }
    bool reverse() const { return state.reverse; }
    bool halfSpeed() const { return state.halfSpeed; }

    // The loop as a session saves it.
    SavedLoop savedLoop() const;
    // Why restoreLoop refuses a saved loop, or nothing when it takes it: the loop is empty or
    // longer than kLongestLoop, `channels` is not 1 or 2, `position` lies outside the loop or
    // `marker` is negative. A marker at or beyond the end is accepted: Fold and Half speed leave
    // such markers, and Recall marker brings them inside. Any sample value is taken as it is.
    // The loop of every looper that has one (savedLoop()) passes.
    static std::optional<std::string_view> whyRefused(const SavedLoop& saved);
    // The same reason from the loop's fields alone, for a reader that checks them before it reads
    // the samples: `length` counts the loop's slots.
    static std::optional<std::string_view> whyRefused(int64_t length, int32_t channels,
                                                      int32_t position, int32_t marker);
    // Installs a loop restored from a session: a copy of its slots and its fields. `saved.slots`
    // may view this looper's own loop. Refused (answering false, changing nothing) when
    // whyRefused names a reason, or when memory for the copy cannot be had. Every sample value
    // is copied bit for bit.
    bool restoreLoop(const SavedLoop& saved);

    // For tests and benchmarks only: the record level otherwise reaches a value only by ramping
    // through the audio path.
    void setRecordLevel(float level) { state.recordLevel = level; }

private:
    // A loop buffer, given back to the store it came from when it is released.
    struct GiveBack {
        SlotStore* store;
        void operator()(float* slots) const { store->giveBack(slots); }
    };
    using Slots = std::unique_ptr<float[], GiveBack>;

    // The loop state. What the audio path relies on, and every command keeps, once the looper has
    // a loop at all (hasLoop): loopBuffer holds exactly loopLength slots, loopLength is at least
    // 1, position lies in 0..loopLength-1 and channels is 1 or 2 (whyRefused(savedLoop()) names
    // nothing).
    struct State {
        Slots loopBuffer;
        float recordLevel = 0.0f;
        int32_t position = 0;
        int32_t marker = 0;
        int32_t loopLength = 0;
        bool recording = false;
        bool reverse = false;
        bool halfSpeed = false;
        int32_t channels = 1;
    };

    void initLoopState();

    // The MIDI commands (looper_commands.cpp). A command that needs a new buffer and cannot get
    // one changes nothing.
    void runNoteCommand(uint8_t note);
    void clearLoop();
    void toggleReverse();
    void toggleHalfSpeed();
    bool stretchLoop();
    bool halveLoop();
    void toggleRecording();
    void recallMarker();
    void setMarker();
    void foldLoop();
    void doubleLoop();
    void mirrorLoop();
    void growTwice(void (*fill)(const float* old, int32_t length, float* grown));
    void addReverse();
    void sustain(uint8_t value);
    void changeLoopLength(uint8_t value);

    // Every loop buffer comes from allocateSlots (uninitialised; null when the store has none)
    // and goes into place through installLoop, which gives back the buffer it replaces: these two
    // are the only places that take or release a loop. With the heap as its store a looper
    // allocates and frees; with a store of buffers made beforehand (two of the longest loop serve
    // every command) it does neither. When the store has nothing to give, the command changes
    // nothing, as it does when memory runs out.
    Slots allocateSlots(int32_t count);
    void installLoop(Slots slots, int32_t length);
    // Sets `count` slots to 0.0 (all bits clear) in one memset, which no instrumented build
    // turns back into a loop of single stores.
    static void silence(float* slots, int32_t count);
    // A new buffer of `length` slots, filled by `fill(old, slots)` and installed (the commands).
    template <typename Fill>
    bool reshapeLoop(int32_t length, Fill fill);

    SlotStore* store;
    SharedGains working;
    State state;
    // Whether the audio thread flushed subnormals at the last block (see DenormalGuard).
    bool callerFlushed = false;
    // Whether the audio path takes eight samples a vector (vector_width.h), as it was when the
    // looper was made.
    const bool wideKernels = wideVectors();
};

}  // namespace kestrune
