// The URIs the face reads and writes, mapped once when it is made.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>
#include <lv2/urid/urid.h>

#include "lv2/report_protocol.h"

namespace kestrune::lv2::ui {

struct UiUrids {
    explicit UiUrids(const LV2_URID_Map& map)
        : atomEventTransfer(mapped(map, LV2_ATOM__eventTransfer)),
          atomObject(mapped(map, LV2_ATOM__Object)), atomBlank(mapped(map, LV2_ATOM__Blank)),
          atomInt(mapped(map, LV2_ATOM__Int)), atomLong(mapped(map, LV2_ATOM__Long)),
          atomFloat(mapped(map, LV2_ATOM__Float)), atomDouble(mapped(map, LV2_ATOM__Double)),
          atomBool(mapped(map, LV2_ATOM__Bool)), atomVector(mapped(map, LV2_ATOM__Vector)),
          midiEvent(mapped(map, LV2_MIDI__MidiEvent)), stateType(mapped(map, report::kStateType)),
          overviewType(mapped(map, report::kOverviewType)),
          overviewRequestType(mapped(map, report::kOverviewRequestType)),
          length(mapped(map, report::kLength)), seconds(mapped(map, report::kSeconds)),
          channels(mapped(map, report::kChannels)), position(mapped(map, report::kPosition)),
          marker(mapped(map, report::kMarker)), reverse(mapped(map, report::kReverse)),
          halfSpeed(mapped(map, report::kHalfSpeed)), recording(mapped(map, report::kRecording)),
          inputPeak(mapped(map, report::kInputPeak)), loopPeak(mapped(map, report::kLoopPeak)),
          channel(mapped(map, report::kChannel)), firstBin(mapped(map, report::kFirstBin)),
          lows(mapped(map, report::kLows)), highs(mapped(map, report::kHighs)) {}

    LV2_URID atomEventTransfer;
    LV2_URID atomObject;
    LV2_URID atomBlank;
    LV2_URID atomInt;
    LV2_URID atomLong;
    LV2_URID atomFloat;
    LV2_URID atomDouble;
    LV2_URID atomBool;
    LV2_URID atomVector;
    LV2_URID midiEvent;
    LV2_URID stateType;
    LV2_URID overviewType;
    LV2_URID overviewRequestType;
    LV2_URID length;
    LV2_URID seconds;
    LV2_URID channels;
    LV2_URID position;
    LV2_URID marker;
    LV2_URID reverse;
    LV2_URID halfSpeed;
    LV2_URID recording;
    LV2_URID inputPeak;
    LV2_URID loopPeak;
    LV2_URID channel;
    LV2_URID firstBin;
    LV2_URID lows;
    LV2_URID highs;

private:
    static LV2_URID mapped(const LV2_URID_Map& map, const char* uri) {
        return map.map(map.handle, uri);
    }
};

}  // namespace kestrune::lv2::ui
