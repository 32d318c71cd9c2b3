/*
 * Turns fuzz bytes into a VstEvents list, or into single loop commands. The constructor reads a
 * count byte and then, per event, a selector that picks either a MIDI record or a non-MIDI record.
 * `build` runs last and fixes the announced count over the records added so far. Counts from 0xF0
 * up skip the records and announce a negative number instead.
 */
#include "fuzz/fuzz_events.h"

#include <algorithm>
#include <cstddef>

#include "frame/vst_event_list.h"

namespace kestrune {

namespace {

// The count byte is reduced modulo 65, so a list has at most 64 events.
constexpr uint8_t kLongestList = 64;
// Count bytes from here on announce a negative number of events, with none in the list.
constexpr uint8_t kNegativeCounts = 0xF0;

struct Message {
    uint8_t status;
    uint8_t data1;
};

// The loop's commands: ten note-ons and two controllers.
constexpr Message kCommands[] = {
    {0x90, 36}, {0x90, 48}, {0x90, 55}, {0x90, 67}, {0x90, 72}, {0x90, 75},
    {0x90, 82}, {0x90, 84}, {0x90, 87}, {0x90, 91}, {0xB0, 64}, {0xB0, 127},
};
constexpr uint8_t kCommandCount = sizeof kCommands / sizeof kCommands[0];

}  // namespace

FuzzEvents::FuzzEvents(FuzzInput& input) {
    const uint8_t count = input.byte();
    if (count >= kNegativeCounts) {
        // The arithmetic is done in int, so 0xF0 announces -1 and 0xFF announces -16, with no
        // records behind them.
        build(kNegativeCounts - 1 - count);
        return;
    }
    // For example, a count of 130 gives 130 % 65 = 0 events.
    for (uint8_t i = 0; i < count % (kLongestList + 1); ++i) {
        // Three of every four selector values give a MIDI event.
        if (input.byte() % 4 != 0) {
            const uint8_t status = input.byte();
            const uint8_t data1 = input.byte();
            const uint8_t data2 = input.byte();
            addMidi(status, data1, data2, input.index());
        } else {
            addOther(input);
        }
    }
    build(static_cast<int32_t>(events.size()));
}

FuzzMidi FuzzEvents::command(FuzzInput& input) {
    const uint8_t choice = input.byte();
    const Message message = kCommands[choice % kCommandCount];
    // The quotient picks the channel. For example, a choice of 30 gives kCommands[6] on channel 2,
    // so the status is 0x92 and data1 is 82.
    const auto channel = static_cast<uint8_t>((choice / kCommandCount) & 0x0F);
    return {static_cast<uint8_t>(message.status | channel), message.data1, input.byte()};
}

FuzzEvents FuzzEvents::single(const FuzzMidi& message) {
    FuzzEvents events;
    events.addMidi(message.status, message.data1, message.data2, 0);
    events.build(1);
    return events;
}

void FuzzEvents::addMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t deltaFrames) {
    events.append(midiEvent(status, data1, data2, deltaFrames));
}

// Any other kind of event: a record of the common size whose type is not MIDI.
void FuzzEvents::addOther(FuzzInput& input) {
    VstEvent other{};
    other.type = input.index();
    // The type is moved off the MIDI value so that the record never counts as a MIDI event.
    if (other.type == kVstMidiType) {
        other.type = kVstMidiType + 5;
    }
    other.byteSize = static_cast<int32_t>(sizeof other.data);
    other.deltaFrames = input.index();
    input.fill(other.data, sizeof other.data);
    // `push` returns false on a full list, so room is reserved first. `addMidi` grows the list
    // through `append` instead.
    events.reserve(events.size() + 1);
    events.push(other);
}

void FuzzEvents::build(int32_t announced) { list_ = events.announce(announced); }

}  // namespace kestrune
