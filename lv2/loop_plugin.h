// The looper as an LV2 plug-in: its ports, run() and what the state extension needs of it.
//
// Ports, in index order (lv2/ports.h): the MIDI input (an atom sequence), Feedback, Loop Mix and
// Dry Mix, the audio inputs (one or two: the edition's channel count), the two outputs, the
// notify port and the state outputs (LoopReporter), and a control input per command
// (CommandInputs).
//
// Threads, as LV2 defines them: the plug-in is made and destroyed, activated and deactivated,
// and its state restored, while nothing else runs on it; run() comes from the host's audio
// thread; save may come from another thread while run() goes on (see LoopSnapshot).
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/log/logger.h>

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "loop/looper.h"
#include "lv2/command_inputs.h"
#include "lv2/loop_reporter.h"
#include "lv2/loop_snapshot.h"
#include "lv2/preallocated_slots.h"
#include "lv2/urids.h"

namespace kestrune::lv2 {

class LoopPlugin {
    static constexpr uint32_t kUnset = 0x7FC0DEADu;

public:
    static constexpr uint32_t kMidiInPort = 0;
    static constexpr uint32_t kFeedbackPort = 1;
    static constexpr uint32_t kLoopMixPort = 2;
    static constexpr uint32_t kDryMixPort = 3;
    static constexpr uint32_t kFirstAudioPort = 4;

    // The longest loop the looper makes with this many channels: what each buffer must hold.
    static constexpr int32_t longestLoop(int32_t channels) {
        return channels * Looper::kStretchLimitPerChannel;
    }

    // Null when memory for the loop buffers cannot be had.
    static std::unique_ptr<LoopPlugin> create(int32_t channels, double sampleRate,
                                              const LV2_Feature* const* features);

    void connectPort(uint32_t port, void* data);
    void activate() { active = true; }
    void deactivate() { active = false; }
    // Plays `frames` frames; each MIDI event's command acts at its own frame.
    void run(uint32_t frames);

    // For the state extension (loop_state.cpp).
    int32_t channels() const { return channelCount; }
    uint32_t sampleRate() const { return rate; }
    const std::optional<Urids>& urids() const { return mapped; }
    LV2_Log_Logger& logger() { return log; }
    // The loop between two blocks, also while run() goes on in another thread.
    SavedLoop snapshot() { return loopSnapshot.take(engine, active); }
    // Installs a restored loop; false (nothing changed) when the looper refuses it.
    bool restore(const SavedLoop& saved);
    // A new, silent loop, as a new instance has.
    void startFresh();
    // Everything as a new instance has it (a fresh loop, not recording, the default gains, the
    // control ports read afresh at the next block), without making its buffers again: for a
    // fuzz target that reuses one instance.
    void reset();

    // The mixer-strip picture, when the host asked for it (GUI thread).
    InlineDisplay* inlineDisplay() { return reporter.inlineDisplay(); }
    // The model name of this instance's note names, unique to it.
    std::string noteNamesModel() const;

    // Read access for checks (the fuzz target and the benchmark).
    const Looper& looper() const { return engine; }
    const PreallocatedSlots& slotStore() const { return store; }

private:
    LoopPlugin(int32_t channels, double sampleRate, const LV2_Feature* const* features);

    void takeGains();
    static uint32_t bitsOf(const float* port) {
        return port ? std::bit_cast<uint32_t>(*port) : kUnset;
    }
    void connectLaterPort(uint32_t port, void* data);
    void playSplitAtEvents(int32_t frames);
    void play(int32_t from, int32_t to);
    // The looper's processBlock, and what it wrote noted for the overview.
    void process(const float* const* in, float* const* out, int32_t frames);
    void playSecondInputCopied(int32_t from, int32_t to);
    bool secondInputUnderFirstOutput() const {
        return channelCount == 2 && outputs[0] == inputs[1];
    }
    void runCommand(const LV2_Atom_Event& event, const uint8_t* sequenceEnd);
    void silenceOutputs(uint32_t frames);
    void takeObject(const LV2_Atom_Event& event, const uint8_t* sequenceEnd);
    void runMidi(uint8_t status, uint8_t data1, uint8_t data2);

    int32_t channelCount;
    uint32_t rate;
    std::optional<Urids> mapped;  // none when the host maps no URIs: then no MIDI and no state
    LV2_Log_Logger log{};
    PreallocatedSlots store;
    Looper engine;
    LoopSnapshot loopSnapshot;
    LoopReporter reporter;
    CommandInputs commandInputs;
    uint32_t instanceNumber;
    bool active = false;

    const LV2_Atom_Sequence* midiIn = nullptr;
    const float* feedback = nullptr;
    const float* loopMix = nullptr;
    const float* dryMix = nullptr;
    // The bits the control ports held at the last block; at first a pattern no port holds (a
    // NaN with a payload), so that the first block takes whatever they hold.
    std::array<uint32_t, 3> lastPortBits{kUnset, kUnset, kUnset};
    std::array<const float*, 2> inputs{};
    std::array<float*, Looper::kNumOutputs> outputs{};
};

}  // namespace kestrune::lv2
