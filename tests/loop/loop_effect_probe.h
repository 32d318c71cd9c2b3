// The tests' view of a LoopEffect's loop state: read it, and set it up for a case.
#pragma once

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

#include "loop/loop_effect.h"

namespace kestrune {

// Everything a MIDI command may change, for comparing before and after.
struct LoopState {
    // Compared by the defaulted ==, so a command that puts in a new loop array shows up as a
    // change even when every slot keeps its value.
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

    // How GoogleTest shows a state in a failure message.
    friend void PrintTo(const LoopState& state, std::ostream* out) {
        *out << "{length " << state.loopLength << ", position " << state.position << ", marker "
             << state.marker << ", channels " << state.channels << ", level " << state.recordLevel
             << ", recording " << state.recording << ", reverse " << state.reverse
             << ", halfSpeed " << state.halfSpeed << ", buffer " << state.buffer << ", slots [";
        // Long loops print only their first 16 slots: a 700-slot loop shows 16 values, then ",
        // ...".
        const size_t shown = std::min<size_t>(state.loop.size(), 16);
        for (size_t i = 0; i < shown; ++i) {
            *out << (i == 0 ? "" : ", ") << state.loop[i];
        }
        *out << (shown < state.loop.size() ? ", ...]}" : "]}");
    }
};

// Holds a reference to the effect, so the effect must outlive the probe; every getter and setter
// reads or writes the effect's own fields directly, with no checks.
class LoopEffectProbe {
public:
    explicit LoopEffectProbe(LoopEffect& effect_) : effect(effect_) {}

    std::vector<float> loop() const {
        // Copies the first loopLength slots, so it relies on loopLength not exceeding the array
        // the effect holds.
        return {effect.loopBuffer.get(), effect.loopBuffer.get() + effect.loopLength};
    }
    void setLoop(const std::vector<float>& slots) {
        // Releases the previous array and gives the effect a new one of exactly slots.size(), so
        // buffer() changes address; an empty vector leaves loopLength 0, which consistent()
        // rejects.
        effect.loopBuffer.reset(new float[slots.size()]);
        std::copy(slots.begin(), slots.end(), effect.loopBuffer.get());
        // Position is left as it was, so a case that shortens the loop must also set a position
        // below the new length.
        effect.loopLength = static_cast<int32_t>(slots.size());
    }
    const float* buffer() const { return effect.loopBuffer.get(); }
    void fillLoop(float value) {
        // Writes over the slots in place, keeping the array's address, unlike setLoop.
        std::fill(effect.loopBuffer.get(), effect.loopBuffer.get() + effect.loopLength, value);
    }

    LoopState state() const {
        // The values follow LoopState's field order, as aggregate initialisation requires.
        return {effect.loopBuffer.get(), loop(),          effect.loopLength, effect.position,
                effect.marker,           effect.channels, effect.recordLevel, effect.recording,
                effect.reverse,          effect.halfSpeed};
    }

    int32_t loopLength() const { return effect.loopLength; }
    int32_t position() const { return effect.position; }
    int32_t marker() const { return effect.marker; }
    int32_t channels() const { return effect.channels; }
    float recordLevel() const { return effect.recordLevel; }
    bool recording() const { return effect.recording; }
    bool reverse() const { return effect.reverse; }
    bool halfSpeed() const { return effect.halfSpeed; }
    float feedback() const { return effect.feedback; }
    float loopMix() const { return effect.loopMix; }
    float dryMix() const { return effect.dryMix; }
    int32_t curProgram() const { return effect.curProgram; }

    // Setters store the value unchecked; a case can put the effect in any state and use
    // consistent() to see whether it is one the audio path allows.
    void setPosition(int32_t value) { effect.position = value; }
    void setMarker(int32_t value) { effect.marker = value; }
    void setChannels(int32_t value) { effect.channels = value; }
    void setRecordLevel(float value) { effect.recordLevel = value; }
    void setRecording(bool value) { effect.recording = value; }
    void setReverse(bool value) { effect.reverse = value; }
    void setHalfSpeed(bool value) { effect.halfSpeed = value; }
    void setGains(float feedback, float loopMix, float dryMix) {
        effect.feedback = feedback;
        effect.loopMix = loopMix;
        effect.dryMix = dryMix;
    }

    // Every invariant the audio path relies on.
    bool consistent() const {
        // For example, loopLength 300 allows positions 0 to 299; position 300, channels 3 or a
        // null array all fail.
        return effect.loopBuffer != nullptr && effect.loopLength >= 1 && effect.position >= 0 &&
               effect.position < effect.loopLength &&
               (effect.channels == 1 || effect.channels == 2);
    }

private:
    LoopEffect& effect;
};

}  // namespace kestrune
