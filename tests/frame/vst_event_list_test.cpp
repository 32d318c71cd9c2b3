// The event list a host builds: what a plug-in reads from it, that it holds no more than it has
// room for, and that it keeps its entries when it grows.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "frame/vst_event_list.h"

namespace kestrune {

namespace {

// Reads entry `index` as a plug-in does, past the header's declared two entries.
const VstEvent* entryAt(const VstEvents* list, size_t index) {
    const VstEvent* event = nullptr;
    std::memcpy(&event,
                reinterpret_cast<const unsigned char*>(list) + offsetof(VstEvents, events) +
                    index * sizeof(VstEvent*),
                sizeof event);
    return event;
}

const VstMidiEvent& midiAt(const VstEvents* list, size_t index) {
    return *reinterpret_cast<const VstMidiEvent*>(entryAt(list, index));
}

TEST(VstEventList, HoldsRecordsInOrderUpToItsCapacity) {
    VstEventList list(3);
    EXPECT_TRUE(list.push(midiEvent(0x90, 67, 100)));
    EXPECT_TRUE(list.push(midiEvent(0xB0, 127, 1, 5)));
    EXPECT_TRUE(list.push(midiEvent(0xF8, 0, 0)));
    EXPECT_FALSE(list.push(midiEvent(0x90, 36, 100)));

    VstEvents* events = list.list();
    ASSERT_EQ(events->numEvents, 3);
    const VstMidiEvent& second = midiAt(events, 1);
    EXPECT_EQ(second.type, kVstMidiType);
    EXPECT_EQ(second.byteSize, static_cast<int32_t>(sizeof(VstMidiEvent)));
    EXPECT_EQ(second.deltaFrames, 5);
    EXPECT_EQ(static_cast<uint8_t>(second.midiData[0]), 0xB0);
    EXPECT_EQ(second.midiData[1], 127);
    EXPECT_EQ(second.midiData[2], 1);
    EXPECT_EQ(midiAt(events, 0).midiData[1], 67);
    EXPECT_EQ(midiAt(events, 0).deltaFrames, 0);

    list.clear();
    EXPECT_EQ(list.list()->numEvents, 0);
    EXPECT_TRUE(list.push(midiEvent(0x90, 36, 100)));
    EXPECT_EQ(midiAt(list.list(), 0).midiData[1], 36);
}

TEST(VstEventList, GrowsKeepingItsRecordsAndNullEntries) {
    VstEventList list;
    list.append(midiEvent(0x90, 36, 100));
    ASSERT_TRUE(list.pushNullEntry());
    for (int note = 0; note < 40; ++note) {
        list.append(midiEvent(0x90, note, 100));
    }
    const VstEvents* events = list.list();
    ASSERT_EQ(events->numEvents, 42);
    EXPECT_EQ(midiAt(events, 0).midiData[1], 36);
    EXPECT_EQ(entryAt(events, 1), nullptr);
    for (size_t i = 2; i < 42; ++i) {
        EXPECT_EQ(midiAt(events, i).midiData[1], static_cast<char>(i - 2));
    }
}

// Filling a list within its capacity, clearing it and moving it leave the header and the records
// where they are: nothing is allocated on the way, and a moved list's entries stay valid.
TEST(VstEventList, StaysInPlaceWithinItsCapacityAndWhenMoved) {
    VstEventList list(4);
    const VstEvents* header = list.list();
    for (int round = 0; round < 3; ++round) {
        list.clear();
        for (int note = 0; note < 4; ++note) {
            ASSERT_TRUE(list.push(midiEvent(0x90, 60 + note, 100)));
        }
        ASSERT_EQ(list.list(), header);
    }
    const VstEvent* first = entryAt(header, 0);
    VstEventList moved(std::move(list));
    ASSERT_EQ(moved.list(), header);
    EXPECT_EQ(entryAt(moved.list(), 0), first);
    EXPECT_EQ(midiAt(moved.list(), 3).midiData[1], 63);
}

TEST(VstEventList, AnnouncesAnyCountWithoutChangingItsRecords) {
    VstEventList list(1);
    list.push(midiEvent(0x90, 84, 100));
    EXPECT_EQ(list.announce(-1)->numEvents, -1);
    EXPECT_EQ(list.list()->numEvents, 1);
    EXPECT_EQ(midiAt(list.list(), 0).midiData[1], 84);
}

}  // namespace

}  // namespace kestrune
