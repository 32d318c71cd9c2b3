// A LoopEffect driven by MIDI messages, with a probe to set up and read its loop state.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "loop/loop_effect.h"
#include "tests/loop/looper_probe.h"
#include "tests/support/fake_host.h"

namespace kestrune {

// The command notes and controllers, as a musician's controller sends them.
namespace midi {
// Status bytes for MIDI channel 1; the channel nibble is 0.
constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kControlChange = 0xB0;

// Note numbers that trigger loop commands on a note-on.
constexpr uint8_t kClear = 36;
constexpr uint8_t kReverse = 48;
constexpr uint8_t kHalfSpeed = 55;
constexpr uint8_t kRecord = 67;
constexpr uint8_t kRecallMarker = 72;
constexpr uint8_t kSetMarker = 75;
constexpr uint8_t kFold = 82;
constexpr uint8_t kDouble = 84;
constexpr uint8_t kMirror = 87;
constexpr uint8_t kAddReverse = 91;

// Controller numbers. 64 is the standard sustain pedal controller.
constexpr uint8_t kSustain = 64;
constexpr uint8_t kLoopLength = 127;
}  // namespace midi

class LoopCommandTest {
protected:
    // `probe` is built on `effect.looper()`, so `effect` must be declared before `probe`; members
    // initialise in declaration order.
    LoopCommandTest() : effect(FakeHost::callback), probe(effect.looper()) {}

    // The default velocity is non-zero, because a note-on with velocity 0 runs no command (see the
    // IgnoredMessages rows).
    void note(uint8_t number, uint8_t velocity = 100) {
        effect.looper().processMidiMessage(midi::kNoteOn, number, velocity);
    }
    void controller(uint8_t number, uint8_t value) {
        effect.looper().processMidiMessage(midi::kControlChange, number, value);
    }

    // Writes the loop state directly through the probe rather than through commands. Channels
    // defaults to mono.
    void setUpLoop(const std::vector<float>& slots, int32_t position, int32_t marker,
                   int32_t channels = 1) {
        probe.setLoop(slots);
        probe.setPosition(position);
        probe.setMarker(marker);
        probe.setChannels(channels);
    }

    FakeHost host;
    LoopEffect effect;
    LooperProbe probe;
};

// 1, 2, 3, ... count.
inline std::vector<float> countingLoop(int32_t count) {
    // For example, countingLoop(4) gives {1, 2, 3, 4}; each value names its own slot, so moved or
    // summed slots can be traced.
    std::vector<float> slots(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        slots[static_cast<size_t>(i)] = static_cast<float>(i + 1);
    }
    return slots;
}

}  // namespace kestrune
