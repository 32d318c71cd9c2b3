// The ports of both LV2 editions, in index order. The first ones are as they have always been,
// so that saved sessions keep their connections; what came later follows the audio outputs.
//
//   0              midi_in       atom sequence: MIDI commands, and the UI's overview request
//   1, 2, 3        feedback, loop_mix, dry_mix
//   4 ..           the audio inputs: one (mono edition) or two (stereo edition)
//   then           out_1, out_2
//   then           notify        atom sequence out: state reports and the waveform overview
//   then           the state as control outputs (StateOutput order)
//   then           one control input per loop command (kLoopCommands order): a trigger, or a
//                  toggle for the commands that switch a state
//
// The UI library includes this header alone: it needs no part of the engine.
#pragma once

#include <cstdint>

namespace kestrune::lv2::ports {

inline constexpr uint32_t kMidiIn = 0;
inline constexpr uint32_t kFeedback = 1;
inline constexpr uint32_t kLoopMix = 2;
inline constexpr uint32_t kDryMix = 3;
inline constexpr uint32_t kFirstAudioIn = 4;
inline constexpr uint32_t kAudioOuts = 2;

// The state that a host with only generic controls shows.
enum class StateOutput : uint32_t {
    recording,      // lv2:toggled, 1 while recording
    lengthSeconds,  // the loop's length in fixed seconds of 44,100 frames
    position,       // the play position, 0 to 1 of the loop
    reverse,        // lv2:toggled, 1 while playing backwards
    speed,          // 1, or 0.5 at half speed
};
inline constexpr uint32_t kStateOutputs = 5;
inline constexpr uint32_t kCommandInputs = 10;

constexpr uint32_t firstAudioOut(uint32_t channels) { return kFirstAudioIn + channels; }
constexpr uint32_t notify(uint32_t channels) { return firstAudioOut(channels) + kAudioOuts; }
constexpr uint32_t stateOutput(uint32_t channels, StateOutput which) {
    return notify(channels) + 1 + static_cast<uint32_t>(which);
}
// The control input of kLoopCommands[index].
constexpr uint32_t commandInput(uint32_t channels, uint32_t index) {
    return notify(channels) + 1 + kStateOutputs + index;
}
constexpr uint32_t portCount(uint32_t channels) { return commandInput(channels, kCommandInputs); }

}  // namespace kestrune::lv2::ports
