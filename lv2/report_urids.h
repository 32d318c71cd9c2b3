// The report protocol's URIs and the atom types of its messages, mapped once: the plug-in that
// writes the reports and the UI that reads them map the same set.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include "lv2/report_protocol.h"

namespace kestrune::lv2 {

// Every URID the report protocol uses, mapped once at construction through the host's map and then
// held as plain values.
struct ReportUrids {
    // The map is not kept, so it need only be valid during construction.
    explicit ReportUrids(const LV2_URID_Map& map)
        : atomObject(mapped(map, LV2_ATOM__Object)), atomInt(mapped(map, LV2_ATOM__Int)),
          atomLong(mapped(map, LV2_ATOM__Long)), atomFloat(mapped(map, LV2_ATOM__Float)),
          atomBool(mapped(map, LV2_ATOM__Bool)), atomVector(mapped(map, LV2_ATOM__Vector)),
          stateType(mapped(map, report::kStateType)),
          overviewType(mapped(map, report::kOverviewType)),
          overviewRequestType(mapped(map, report::kOverviewRequestType)),
          length(mapped(map, report::kLength)), seconds(mapped(map, report::kSeconds)),
          channels(mapped(map, report::kChannels)), position(mapped(map, report::kPosition)),
          marker(mapped(map, report::kMarker)), reverse(mapped(map, report::kReverse)),
          halfSpeed(mapped(map, report::kHalfSpeed)), recording(mapped(map, report::kRecording)),
          inputPeak(mapped(map, report::kInputPeak)), loopPeak(mapped(map, report::kLoopPeak)),
          channel(mapped(map, report::kChannel)), firstBin(mapped(map, report::kFirstBin)),
          lows(mapped(map, report::kLows)), highs(mapped(map, report::kHighs)) {}

    // The atom types that message bodies and their properties are written and checked against.
    LV2_URID atomObject;
    LV2_URID atomInt;
    LV2_URID atomLong;
    LV2_URID atomFloat;
    LV2_URID atomBool;
    LV2_URID atomVector;
    // The object types of the state report, the overview report and the overview request.
    LV2_URID stateType;
    LV2_URID overviewType;
    LV2_URID overviewRequestType;
    // Property keys of a state report, one per field of report::State.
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
    // Property keys of an overview report.
    LV2_URID channel;
    LV2_URID firstBin;
    LV2_URID lows;
    LV2_URID highs;

protected:
    // The host returns the same URID for the same URI, so the plug-in and the UI, each mapping its
    // own set, agree on every value.
    static LV2_URID mapped(const LV2_URID_Map& map, const char* uri) {
        return map.map(map.handle, uri);
    }
};

}  // namespace kestrune::lv2
