// What the plug-in reports on its notify port, and what a UI may send back on midi_in. Shared by
// the plug-in, the UI library and the tests; plain URIs, no engine types.
//
// State report: an atom:Object of type kStateType, sent at once when the state changes and
// otherwise at most about 30 times a second, with these properties:
//   kLength      atom:Long   the loop's length in frames (slots / channels)
//   kSeconds     atom:Float  the same in fixed seconds of 44,100 frames
//   kChannels    atom:Int    1 or 2
//   kPosition    atom:Long   the play position in frames, 0 .. length-1
//   kMarker      atom:Long   the marker in frames (may lie at or past the end)
//   kReverse     atom:Bool
//   kHalfSpeed   atom:Bool
//   kRecording   atom:Bool
//   kInputPeak   atom:Float  the largest absolute input sample since the last state report
//   kLoopPeak    atom:Float  the same for the loop as it played
//
// Overview report: an atom:Object of type kOverviewType for a run of consecutive bins of one
// channel's waveform overview (kOverviewBins bins spread evenly over the loop's frames):
//   kChannel     atom:Int    0 or 1
//   kFirstBin    atom:Int    the first bin in this report
//   kLows        atom:Vector of atom:Float  the lowest sample of each bin
//   kHighs       atom:Vector of atom:Float  the highest sample of each bin (same count)
// A bin that holds no frame (a loop shorter than the bin count) reports 0 and 0.
//
// Overview request: an atom:Object of type kOverviewRequestType (no properties) sent by a UI on
// midi_in (ui:portEvent with atom:eventTransfer): the plug-in sends the whole overview again,
// spread over its next run() calls, and a state report at once.
#pragma once

#include <cstdint>

namespace kestrune::lv2::report {

inline constexpr uint32_t kOverviewBins = 512;

// What one state report tells: the plug-in's writer, the face's reader and the tests' readers
// and writers all hold it in this record.
struct State {
    int64_t length = 0;  // frames
    float seconds = 0.0f;
    int32_t channels = 1;
    int64_t position = 0;
    int64_t marker = 0;
    bool reverse = false;
    bool halfSpeed = false;
    bool recording = false;
    float inputPeak = 0.0f;
    float loopPeak = 0.0f;
};

#define KESTRUNE_REPORT_URI "urn:kestrune:report:"
inline constexpr const char* kStateType = KESTRUNE_REPORT_URI "State";
inline constexpr const char* kOverviewType = KESTRUNE_REPORT_URI "Overview";
inline constexpr const char* kOverviewRequestType = KESTRUNE_REPORT_URI "OverviewRequest";

inline constexpr const char* kLength = KESTRUNE_REPORT_URI "length";
inline constexpr const char* kSeconds = KESTRUNE_REPORT_URI "seconds";
inline constexpr const char* kChannels = KESTRUNE_REPORT_URI "channels";
inline constexpr const char* kPosition = KESTRUNE_REPORT_URI "position";
inline constexpr const char* kMarker = KESTRUNE_REPORT_URI "marker";
inline constexpr const char* kReverse = KESTRUNE_REPORT_URI "reverse";
inline constexpr const char* kHalfSpeed = KESTRUNE_REPORT_URI "half-speed";
inline constexpr const char* kRecording = KESTRUNE_REPORT_URI "recording";
inline constexpr const char* kInputPeak = KESTRUNE_REPORT_URI "input-peak";
inline constexpr const char* kLoopPeak = KESTRUNE_REPORT_URI "loop-peak";

inline constexpr const char* kChannel = KESTRUNE_REPORT_URI "channel";
inline constexpr const char* kFirstBin = KESTRUNE_REPORT_URI "first-bin";
inline constexpr const char* kLows = KESTRUNE_REPORT_URI "lows";
inline constexpr const char* kHighs = KESTRUNE_REPORT_URI "highs";
#undef KESTRUNE_REPORT_URI

// The UI's URI, beside the plug-ins' urn:kestrune:loop and urn:kestrune:loop-stereo-in.
inline constexpr const char* kUiUri = "urn:kestrune:loop-ui";

}  // namespace kestrune::lv2::report
