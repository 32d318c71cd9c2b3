// The loop effect's construction and the host's calls that reach its looper: program changes,
// audio blocks and event lists.
#include "loop/loop_effect.h"

#include "loop/loop_identity.h"

namespace kestrune {

LoopEffect::LoopEffect(audioMasterCallback hostCallback)
    : ExtEffect(hostCallback, kNumPrograms, kNumParams) {
    if (programs) {
        setProgram(0);
    }
    if (hostCallback != nullptr) {
        setNumInputs(1);
        setNumOutputs(2);
        setCanReplacing(true);
        setHasVu(false);
        setHasClip(false);
        setUniqueID(kLoopUniqueId);
    }
}

LoopEffect::~LoopEffect() = default;

// The dispatcher bounds the index only from above; a negative one must not reach the bank.
void LoopEffect::setProgram(int32_t program) {
    if (program < 0 || program >= kNumPrograms || !programs) {
        return;
    }
    curProgram = program;
    engine.setGains(programs[program].gains);
}

void LoopEffect::setSampleRate(float rate) { sampleRate = rate; }

void LoopEffect::setBlockSize(int32_t size) { blockSize = size; }

void LoopEffect::resume() { hostWantMidi(1); }

// A host connects inputs while it sets the effect up, not while a block is processed: the
// engine's channel count changes here, between blocks, like any loop command.
bool LoopEffect::connectInput(int32_t index, bool connected) {
    if (index == 1) {
        secondInputConnected = connected;
        engine.setChannels(connected ? 2 : 1);
    }
    return index == 0 || index == 1;
}

void LoopEffect::process(float**, float**, int32_t) {}

int32_t LoopEffect::countChannels(float** inputs) const {
    return secondInputConnected && inputs[1] != nullptr ? 2 : 1;
}

void LoopEffect::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
    if (inputs == nullptr || outputs == nullptr || inputs[0] == nullptr) {
        return;
    }
    engine.setChannels(countChannels(inputs));
    if (outputs[0] == nullptr || outputs[1] == nullptr) {
        return;
    }
    engine.processBlock(inputs, outputs, sampleFrames);
}

int32_t LoopEffect::processEvents(VstEvents* events) {
    if (events == nullptr) {
        return 1;
    }
    // The host sizes the entry array to numEvents; read it through a plain pointer.
    VstEvent* const* const entries = events->events;
    for (int32_t i = 0; i < events->numEvents; ++i) {
        const VstEvent* const event = entries[i];
        if (event == nullptr || event->type != kVstMidiType) {
            continue;
        }
        // The interface carries the message as chars; the engine takes them as the bytes they are.
        const auto* const midi = reinterpret_cast<const VstMidiEvent*>(event);
        const auto byte = [midi](int index) { return static_cast<uint8_t>(midi->midiData[index]); };
        engine.processMidiMessage(byte(0), byte(1), byte(2));
    }
    return 1;
}

}  // namespace kestrune
