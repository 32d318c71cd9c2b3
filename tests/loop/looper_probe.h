// The tests' view of a Looper's state: read it, and set it up for a case through the looper's own
// interface.
#pragma once

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "loop/looper.h"

namespace kestrune {

// Everything a MIDI command may change, for comparing before and after.
struct LoopState {
    const float* buffer;
    std::vector<float> loop;
    int32_t loopLength;
    int32_t position;
    int32_t marker;
    int32_t channels;
    float recordLevel;
    bool recording;
    bool reverse;
    bool halfSpeed;

    bool operator==(const LoopState&) const = default;
};

// How GoogleTest shows a state in a failure message.
inline void PrintTo(const LoopState& state, std::ostream* out) {
    *out << "{length " << state.loopLength << ", position " << state.position << ", marker "
         << state.marker << ", channels " << state.channels << ", level " << state.recordLevel
         << ", recording " << state.recording << ", reverse " << state.reverse << ", halfSpeed "
         << state.halfSpeed << ", buffer " << state.buffer << ", slots [";
    const size_t shown = std::min<size_t>(state.loop.size(), 16);
    for (size_t i = 0; i < shown; ++i) {
        *out << (i == 0 ? "" : ", ") << state.loop[i];
    }
    *out << (shown < state.loop.size() ? ", ...]}" : "]}");
}

class LooperProbe {
public:
    explicit LooperProbe(Looper& looper_) : looper(looper_) {}

    std::vector<float> loop() const { return {looper.loop().begin(), looper.loop().end()}; }
    const float* buffer() const { return looper.loop().data(); }

    LoopState state() const {
        return {buffer(),
                loop(),
                looper.loopLength(),
                looper.position(),
                looper.marker(),
                looper.channels(),
                looper.recordLevel(),
                looper.recording(),
                looper.reverse(),
                looper.halfSpeed()};
    }

    int32_t loopLength() const { return looper.loopLength(); }
    int32_t position() const { return looper.position(); }
    int32_t marker() const { return looper.marker(); }
    int32_t channels() const { return looper.channels(); }
    float recordLevel() const { return looper.recordLevel(); }
    bool recording() const { return looper.recording(); }
    bool reverse() const { return looper.reverse(); }
    bool halfSpeed() const { return looper.halfSpeed(); }
    float feedback() const { return looper.gains().feedback; }
    float loopMix() const { return looper.gains().loopMix; }
    float dryMix() const { return looper.gains().dryMix; }

    // A new loop; a position beyond its end moves to its last slot.
    void setLoop(const std::vector<float>& slots) {
        SavedLoop saved = looper.savedLoop();
        saved.slots = slots;
        saved.position = std::min(saved.position, static_cast<int32_t>(slots.size()) - 1);
        restore(saved);
    }
    void fillLoop(float value) { setLoop(std::vector<float>(looper.loop().size(), value)); }
    void setPosition(int32_t value) { restoreWith(&SavedLoop::position, value); }
    void setMarker(int32_t value) { restoreWith(&SavedLoop::marker, value); }
    void setReverse(bool value) { restoreWith(&SavedLoop::reverse, value); }
    void setHalfSpeed(bool value) { restoreWith(&SavedLoop::halfSpeed, value); }
    void setChannels(int32_t value) { looper.setChannels(value); }
    void setRecordLevel(float value) { looper.setRecordLevel(value); }
    // As the sustain pedal sets it.
    void setRecording(bool value) { looper.processMidiMessage(0xB0, 64, value ? 127 : 0); }
    void setGains(float feedback, float loopMix, float dryMix) {
        looper.setGains({feedback, loopMix, dryMix});
    }

    // Every invariant the audio path relies on: a loop, which the looper would take back as a
    // saved one.
    bool consistent() const {
        return looper.hasLoop() && looper.loop().size() == static_cast<size_t>(loopLength()) &&
               !Looper::whyRefused(looper.savedLoop());
    }

private:
    template <typename Field>
    void restoreWith(Field SavedLoop::*field, Field value) {
        SavedLoop saved = looper.savedLoop();
        saved.*field = value;
        restore(saved);
    }

    void restore(const SavedLoop& saved) {
        if (!looper.restoreLoop(saved)) {
            throw std::invalid_argument("the looper refused the state set up for the case");
        }
    }

    Looper& looper;
};

}  // namespace kestrune
