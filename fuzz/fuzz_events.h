// A well-formed VstEvents list of fuzzed events, MIDI and other kinds, as a host would build it:
// the list holds exactly as many entries as it announces.
#pragma once

#include <cstdint>

#include "frame/vst_event_list.h"
#include "fuzz/fuzz_input.h"

namespace kestrune {

// The three bytes of a MIDI message.
struct FuzzMidi {
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
};

class FuzzEvents {
public:
    explicit FuzzEvents(FuzzInput& input);
    // One note-on or controller message that the loop takes as a command, on any channel, with
    // any value.
    static FuzzMidi command(FuzzInput& input);
    // A list of this one message, at the block's first frame.
    static FuzzEvents single(const FuzzMidi& message);

    VstEvents* list() { return list_; }

private:
    FuzzEvents() = default;
    void addMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t deltaFrames);
    void addOther(FuzzInput& input);
    // Lays out the list over the records added so far; `announced` is usually their count.
    void build(int32_t announced);

    VstEventList events;
    VstEvents* list_ = nullptr;
};

}  // namespace kestrune
