// One control input per loop command, so that commands can sit on automation lanes and generic
// controller bindings. A command acts at the start of the block in which its input changes, as
// its note-on would there:
// - a trigger runs its command when its input turns on (above 0), once: a host resets it after
//   the block, and an input held on does not run it again until it was off;
// - a toggle (record, reverse, half speed) says which way the state should be: when it changes,
//   the note runs if the state is the other way (a state already as asked, for instance after a
//   MIDI note, stays as it is).
#pragma once

#include <array>
#include <cstdint>

#include "loop/command_table.h"
#include "loop/looper.h"
#include "loop/looper_midi.h"

namespace kestrune::lv2 {

class CommandInputs {
public:
    void connect(uint32_t index, const float* data) {
        if (index < ports.size()) {
            ports[index] = data;
        }
    }

    // Calls runNote(note) for each command whose input asks for it, in the table's order.
    template <typename RunNote>
    void apply(const Looper& looper, RunNote runNote) {
        for (size_t index = 0; index < ports.size(); ++index) {
            if (ports[index] == nullptr) {
                continue;
            }
            const bool on = *ports[index] > 0.0f;
            if (on == wasOn[index]) {
                continue;
            }
            wasOn[index] = on;
            const LoopCommand& command = kLoopCommands[index];
            if (command.togglesState ? on != stateOf(looper, command.note) : on) {
                runNote(command.note);
            }
        }
    }

private:
    static bool stateOf(const Looper& looper, int32_t note) {
        switch (note) {
        case looper_midi::kRecordNote: return looper.recording();
        case looper_midi::kReverseNote: return looper.reverse();
        case looper_midi::kHalfSpeedNote: return looper.halfSpeed();
        default: return false;
        }
    }

    std::array<const float*, kLoopCommands.size()> ports{};
    std::array<bool, kLoopCommands.size()> wasOn{};
};

}  // namespace kestrune::lv2
