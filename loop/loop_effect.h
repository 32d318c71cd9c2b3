// LoopEffect: the loop effect's VST 2 face. It owns a Looper and forwards to it: audio blocks,
// MIDI events and the working gains that its three parameters set. Beside that it keeps a bank of
// 32 programs and answers the host's questions about parameters, programs and identity.
//
// Threads: processReplacing and processEvents run on the host's audio thread. setParameter and
// getParameter may come from another thread (a user interface, automation) while they run: the
// looper's gains are atomic, and the program bank, which setParameter also writes, is not read
// by the audio thread. The other calls come from one thread at a time, as hosts make them.
#pragma once

#include <cstdint>
#include <memory>
#include <new>

#include "frame/ext_effect.h"
#include "loop/loop_parameters.h"
#include "loop/loop_program.h"
#include "loop/looper.h"

namespace kestrune {

class LoopEffect : public ExtEffect {
public:
    static constexpr int32_t kNumPrograms = 32;
    static constexpr int32_t kNumParams = kNumLoopParameters;

    explicit LoopEffect(audioMasterCallback hostCallback);
    ~LoopEffect() override;

    // False when the bank or the loop buffer could not be allocated.
    bool isComplete() const { return programs != nullptr && engine.hasLoop(); }

    // The engine, for the tests, the soak and the fuzz checks to set up and inspect.
    Looper& looper() { return engine; }
    const Looper& looper() const { return engine; }

    // What the host sees: parameters, program names, pins, identity and capabilities
    // (loop_parameters.cpp).
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void setProgramName(char* text) override;
    void getProgramName(char* text) override;
    void getParamLabel(int32_t index, char* text) override;
    void getParamDisplay(int32_t index, char* text) override;
    void getParamName(int32_t index, char* text) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    bool copyProgram(int32_t destination) override;
    bool getOutputProperties(int32_t index, VstPinProperties* properties) override;
    bool getEffectName(char* text) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override;
    int32_t canDo(char* text) override;

    void process(float** inputs, float** outputs, int32_t sampleFrames) override;
    void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;
    void setProgram(int32_t program) override;
    void setSampleRate(float rate) override;
    void setBlockSize(int32_t size) override;
    void resume() override;
    // Input 1 connected makes the loop stereo at once, so that a loop length set before the
    // first block is already counted in stereo frames; disconnected, mono at once. Each block
    // then decides from the inputs it is given, as before. Answers whether the effect has that
    // input: 0 and 1, none past them.
    bool connectInput(int32_t index, bool connected) override;
    int32_t processEvents(VstEvents* events) override;

private:
    // How many channels this block carries: two only when the host connected input 1 and passes it.
    int32_t countChannels(float** inputs) const;

    // Declared before the engine, so that the bank is allocated before the loop.
    std::unique_ptr<LoopProgram[]> programs{new (std::nothrow) LoopProgram[kNumPrograms]};
    Looper engine;
    bool secondInputConnected = false;
};

}  // namespace kestrune
