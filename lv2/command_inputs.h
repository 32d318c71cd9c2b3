// One control input per loop command, so that commands can sit on automation lanes and generic
// controller bindings. A command acts at the start of the block in which its input changes, as
// its note-on would there:
// - a trigger runs its command when its input turns on (above 0), once: a host resets it after
//   the block, and an input held on does not run it again until it was off;
// - a toggle (record, reverse, half speed) says which way the state should be: when it changes,
//   the note runs if the state is the other way (a state already as asked, for instance after a
//   MIDI note, stays as it is).
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "loop/command_table.h"
#include "loop/looper.h"
#include "loop/looper_midi.h"

namespace kestrune::lv2 {

class CommandInputs {
public:
    static_assert(kLoopCommands.size() <= 32, "a bit per command in wasOn");

    void connect(uint32_t index, const float* data) {
        if (index < ports.size()) {
            ports[index] = data != nullptr ? data : &kOff;
        }
        connected = std::any_of(ports.begin(), ports.end(),
                                [](const float* port) { return port != &kOff; });
    }

    // Calls runNote(note) for each command whose input asks for it, in the table's order. A
    // block in which no input turned on or off costs a look at each and one comparison.
    template <typename RunNote>
    void apply(const Looper& looper, RunNote runNote) {
        if (!connected || (wasOn == 0 && allZero())) {
            return;
        }
        uint32_t on = 0;
        for (size_t index = 0; index < ports.size(); ++index) {
            on |= (*ports[index] > 0.0f ? 1u : 0u) << index;
        }
        const uint32_t changed = on ^ wasOn;
        if (changed == 0) {
            return;
        }
        wasOn = on;
        for (size_t index = 0; index < ports.size(); ++index) {
            if ((changed >> index & 1u) == 0) {
                continue;
            }
            const bool nowOn = (on >> index & 1u) != 0;
            const LoopCommand& command = kLoopCommands[index];
            if (command.togglesState ? nowOn != stateOf(looper, command.note) : nowOn) {
                runNote(command.note);
            }
        }
    }

private:
    static constexpr float kOff = 0.0f;

    // Whether every input is 0 (or -0): the common block, told by the inputs' bits alone.
    bool allZero() const {
        uint32_t bits = 0;
        for (const float* port : ports) {
            bits |= std::bit_cast<uint32_t>(*port);
        }
        return (bits & 0x7FFFFFFFu) == 0;
    }

    static bool stateOf(const Looper& looper, int32_t note) {
        switch (note) {
        case looper_midi::kRecordNote: return looper.recording();
        case looper_midi::kReverseNote: return looper.reverse();
        case looper_midi::kHalfSpeedNote: return looper.halfSpeed();
        default: return false;
        }
    }

    std::array<const float*, kLoopCommands.size()> ports = [] {
        std::array<const float*, kLoopCommands.size()> unconnected{};
        unconnected.fill(&kOff);
        return unconnected;
    }();
    uint32_t wasOn = 0;  // a bit per command, in the table's order
    bool connected = false;
};

}  // namespace kestrune::lv2
