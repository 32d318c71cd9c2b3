// The URIs the face reads and writes, mapped once when it is made.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>
#include <lv2/urid/urid.h>

#include "lv2/report_urids.h"

namespace kestrune::lv2::ui {

// The report protocol's URIs, and what the face needs besides to send commands and read reports
// that hosts pass on as blank objects or doubles.
struct UiUrids : ReportUrids {
    explicit UiUrids(const LV2_URID_Map& map)
        : ReportUrids(map), atomEventTransfer(mapped(map, LV2_ATOM__eventTransfer)),
          atomBlank(mapped(map, LV2_ATOM__Blank)), atomDouble(mapped(map, LV2_ATOM__Double)),
          midiEvent(mapped(map, LV2_MIDI__MidiEvent)) {}

    LV2_URID atomEventTransfer;
    LV2_URID atomBlank;
    LV2_URID atomDouble;
    LV2_URID midiEvent;
};

}  // namespace kestrune::lv2::ui
