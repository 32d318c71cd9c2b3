// Builds the interface's variable-length event list as a host hands it to a plug-in: a VstEvents
// header followed by one pointer per event, however many there are (the record declares two).
//
// The list owns copies of its event records. Only the constructor and `reserve` allocate: a list
// reserved in advance can be cleared, filled and sent on a real-time thread.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "frame/vst2.h"

namespace kestrune {

// A MIDI event record: status and two data bytes, at a frame of the block.
inline VstMidiEvent midiEvent(int status, int data1, int data2, int32_t deltaFrames = 0) {
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof event;
    event.deltaFrames = deltaFrames;
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
    return event;
}

class VstEventList {
public:
    explicit VstEventList(size_t capacity = 0) { reserve(capacity); }
    VstEventList(const VstEventList&) = delete;
    VstEventList& operator=(const VstEventList&) = delete;
    // A move keeps the records where they are, so the entries stay valid.
    VstEventList(VstEventList&&) noexcept = default;
    VstEventList& operator=(VstEventList&&) noexcept = default;

    // Room for at least `capacity` events, keeping those already in the list.
    void reserve(size_t capacity) {
        if (capacity <= records.size() && !words.empty()) {
            return;
        }
        std::vector<bool> nullEntries(count);
        for (size_t i = 0; i < count; ++i) {
            nullEntries[i] = entryAt(i) == nullptr;
        }
        records.resize(std::max(capacity, records.size()));
        // The header's own array has two entries: never lay out less than the record declares.
        const size_t bytes =
            offsetof(VstEvents, events) + std::max<size_t>(records.size(), 2) * sizeof(VstEvent*);
        words.assign((bytes + sizeof(intptr_t) - 1) / sizeof(intptr_t), 0);
        for (size_t i = 0; i < count; ++i) {
            writeEntry(i, nullEntries[i] ? nullptr : recordAt(i));
        }
    }

    void clear() { count = 0; }

    // Adds a copy of an event record. False, and the list unchanged, when it is full.
    bool push(const VstMidiEvent& event) {
        if (count == records.size()) {
            return false;
        }
        records[count] = event;
        writeEntry(count, recordAt(count));
        ++count;
        return true;
    }

    // Any other kind of event: a record of the common size whose type field says what it is.
    bool push(const VstEvent& event) {
        static_assert(sizeof(VstEvent) == sizeof(VstMidiEvent));
        VstMidiEvent record;
        std::memcpy(&record, &event, sizeof record);
        return push(record);
    }

    // An entry that points at no record, as a careless host may send one.
    bool pushNullEntry() {
        if (count == records.size()) {
            return false;
        }
        writeEntry(count, nullptr);
        ++count;
        return true;
    }

    // Grows the list when it is full (not for real-time threads).
    void append(const VstMidiEvent& event) {
        if (count == records.size()) {
            reserve(std::max<size_t>(2 * records.size(), 8));
        }
        push(event);
    }

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    size_t capacity() const { return records.size(); }

    // The list as a plug-in takes it, announcing every event pushed since the last clear. Valid
    // until the next reserve or append.
    VstEvents* list() { return announce(static_cast<int32_t>(count)); }

    // The same list announcing `numEvents` events whatever it holds: for hosts that misbehave.
    VstEvents* announce(int32_t numEvents) {
        auto* header = reinterpret_cast<VstEvents*>(words.data());
        header->numEvents = numEvents;
        header->reserved = 0;
        return header;
    }

private:
    VstEvent* recordAt(size_t index) { return reinterpret_cast<VstEvent*>(&records[index]); }

    // The entries run past the header's declared array, so they are reached through the bytes.
    unsigned char* entryBytes(size_t index) {
        return reinterpret_cast<unsigned char*>(words.data()) + offsetof(VstEvents, events) +
               index * sizeof(VstEvent*);
    }

    VstEvent* entryAt(size_t index) {
        VstEvent* entry = nullptr;
        std::memcpy(&entry, entryBytes(index), sizeof entry);
        return entry;
    }

    void writeEntry(size_t index, VstEvent* entry) {
        std::memcpy(entryBytes(index), &entry, sizeof entry);
    }

    std::vector<VstMidiEvent> records;
    // The header and its pointer array, which runs past the record's declared two entries.
    std::vector<intptr_t> words;
    size_t count = 0;
};

}  // namespace kestrune
