// An atom sequence of MIDI events, laid out as a host fills a plug-in's MIDI input port: the
// sequence header, then each event (frame, size, type, bytes) padded to 8 bytes.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace kestrune::lv2_test {

class MidiSequence {
public:
    MidiSequence(LV2_URID sequenceType, LV2_URID midiEventType, size_t capacityBytes = 1 << 16)
        : words(capacityBytes / 8), sequence(sequenceType), midiEvent(midiEventType) {
        clear();
    }

    void clear() {
        auto* const header = get();
        header->atom.type = sequence;
        header->atom.size = sizeof(LV2_Atom_Sequence_Body);
        header->body.unit = 0;
        header->body.pad = 0;
    }

    // Appends an event of any type; false when the buffer is full.
    bool addEvent(int64_t frame, LV2_URID type, const uint8_t* bytes, uint32_t size) {
        auto* const header = get();
        const size_t used = sizeof(LV2_Atom) + header->atom.size;
        const size_t needed = sizeof(LV2_Atom_Event) + lv2_atom_pad_size(size);
        if (used + needed > words.size() * 8) {
            return false;
        }
        auto* const event =
            reinterpret_cast<LV2_Atom_Event*>(reinterpret_cast<uint8_t*>(header) + used);
        event->time.frames = frame;
        event->body.size = size;
        event->body.type = type;
        std::memcpy(event + 1, bytes, size);
        header->atom.size += static_cast<uint32_t>(needed);
        return true;
    }
    bool add(int64_t frame, std::initializer_list<uint8_t> bytes) {
        return addEvent(frame, midiEvent, bytes.begin(), static_cast<uint32_t>(bytes.size()));
    }

    LV2_Atom_Sequence* get() { return reinterpret_cast<LV2_Atom_Sequence*>(words.data()); }

private:
    std::vector<uint64_t> words;  // 8-byte aligned, as atoms must be
    LV2_URID sequence;
    LV2_URID midiEvent;
};

}  // namespace kestrune::lv2_test
