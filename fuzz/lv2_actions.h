// What a host may do to an LV2 edition of the looper, read from the fuzzer's bytes (FuzzInput):
// blocks of 0 to 4096 frames with atom sequences of MIDI and other events at any frame (in the
// block, past it, before it, out of order), control values (NaN and infinities too), state saved
// and restored (also spoiled on the way), activation, the MIDI port left unconnected, an output
// sharing an input's buffer. Every run has the notify port on a buffer of exactly the capacity it
// announces (16 to 4111 bytes, from the frame count), so that a report written past it shows,
// and the state outputs connected.
//
// Byte format, after the first byte (even: the mono edition, odd: the stereo one), one action at
// a time; the first byte of each picks the action:
//   00 run: frames (uint16, modulo 4097); each input's signal (fuzz_signal.h); the event count
//      (byte, modulo 17); each event: frame (uint16, minus 256), a kind byte (a multiple of 4:
//      not MIDI; 4 modulo 16: the UI's request for the overview), its size (byte, modulo 5) and
//      bytes; a first byte with its low bit set is replaced by a loop command (by the byte after
//      it, as FuzzEvents::command picks)
//   01 control: port (byte, modulo 13: feedback, loop mix, dry mix, then the ten command inputs),
//      value (float32)
//   02 state: save, then a spoiler byte (00: none; 01: a byte of the samples; 02: an integer
//      value) with its position and value, then restore; a loop of more than 16,384 slots is
//      not saved (deactivate and activate instead)
//   03 deactivate and activate again
//   04 the MIDI port connected or not, in turn
//   05 output 1 on the last input's buffer, or on its own, in turn
#pragma once

#include <lv2/core/lv2.h>

#include <array>

#include "fuzz/fuzz_input.h"
#include "fuzz/lv2_instances.h"
#include "lv2/loop_plugin.h"
#include "lv2/ports.h"
#include "tests/lv2/midi_sequence.h"
#include "tests/lv2/state_store.h"

namespace kestrune {

class Lv2Actions {
public:
    // Drives the instance of the edition that the input's first byte picks.
    Lv2Actions(FuzzInput& input, Lv2Instances& instances);
    ~Lv2Actions();
    Lv2Actions(const Lv2Actions&) = delete;
    Lv2Actions& operator=(const Lv2Actions&) = delete;

    const lv2::LoopPlugin& plugin() const { return *static_cast<const lv2::LoopPlugin*>(handle); }
    int32_t channels() const { return channelCount; }
    // Runs the next action; answers its name for the invariant checks.
    const char* runNext();

private:
    const char* run();
    void addEvent(int64_t frame);
    const char* control();
    const char* saveAndRestore();
    void spoil(lv2_test::StateStore& store);

    FuzzInput& input;
    lv2_test::UridMap& urids;
    bool stereo;
    const LV2_Descriptor& descriptor;
    int32_t channelCount;
    LV2_Handle handle = nullptr;
    lv2_test::MidiSequence midi;
    std::array<float, 3> controls{0.95f, 1.0f, 0.0f};
    std::array<float, lv2::ports::kCommandInputs> commandInputs{};
    std::array<float, lv2::ports::kStateOutputs> stateOutputs{};
    bool midiConnected = true;
    bool outputOnInput = false;
};

}  // namespace kestrune
