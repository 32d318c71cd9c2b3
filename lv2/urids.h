// The URIs the plug-in speaks, mapped to numbers once when it is made.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>
#include <lv2/urid/urid.h>

namespace kestrune::lv2 {

// The keys of the saved state.
inline constexpr const char* kLoopFileKey = "urn:kestrune:state:loop-file";
inline constexpr const char* kLoopWavKey = "urn:kestrune:state:loop-wav";
inline constexpr const char* kLengthKey = "urn:kestrune:state:length";
inline constexpr const char* kChannelsKey = "urn:kestrune:state:channels";
inline constexpr const char* kPositionKey = "urn:kestrune:state:position";
inline constexpr const char* kMarkerKey = "urn:kestrune:state:marker";
inline constexpr const char* kReverseKey = "urn:kestrune:state:reverse";
inline constexpr const char* kHalfSpeedKey = "urn:kestrune:state:half-speed";

// Built once from the host's map feature, so each URI afterwards is a plain number that can be
// compared instead of its string.
struct Urids {
    // The initializer list follows the member declaration order below, which is the order members
    // are initialized in, so the map calls run in that order.
    explicit Urids(const LV2_URID_Map& map)
        : midiEvent(mapped(map, LV2_MIDI__MidiEvent)), atomPath(mapped(map, LV2_ATOM__Path)),
          atomChunk(mapped(map, LV2_ATOM__Chunk)), atomInt(mapped(map, LV2_ATOM__Int)),
          atomBool(mapped(map, LV2_ATOM__Bool)), loopFile(mapped(map, kLoopFileKey)),
          loopWav(mapped(map, kLoopWavKey)), length(mapped(map, kLengthKey)),
          channels(mapped(map, kChannelsKey)), position(mapped(map, kPositionKey)),
          marker(mapped(map, kMarkerKey)), reverse(mapped(map, kReverseKey)),
          halfSpeed(mapped(map, kHalfSpeedKey)) {}

    // The standard LV2 types: the MIDI event and the atom types Path, Chunk, Int and Bool.
    LV2_URID midiEvent;
    LV2_URID atomPath;
    LV2_URID atomChunk;
    LV2_URID atomInt;
    LV2_URID atomBool;
    // One member per state key above, each mapped from the matching k…Key string.
    LV2_URID loopFile;
    LV2_URID loopWav;
    LV2_URID length;
    LV2_URID channels;
    LV2_URID position;
    LV2_URID marker;
    LV2_URID reverse;
    LV2_URID halfSpeed;

private:
    // Calls the host's map through its own handle and keeps the returned URID exactly as the host
    // gave it.
    static LV2_URID mapped(const LV2_URID_Map& map, const char* uri) {
        return map.map(map.handle, uri);
    }
};

}  // namespace kestrune::lv2
