// Effects for testing the frame on its own: one that overrides nothing but process, and one that
// records which operations the dispatcher reached and with what.
#pragma once

#include <string>
#include <vector>

#include "frame/ext_effect.h"

namespace kestrune {

// Overrides only the pure process so the frame can be built and driven with no sound work; the
// using-declarations make curProgram and hostCallback of EffectBase public so tests can read them
// directly.
class MinimalEffect : public ExtEffect {
public:
    // Passes 4 programs and 2 parameters to ExtEffect; the host defaults to null so a test can
    // build one with no host at all.
    explicit MinimalEffect(audioMasterCallback host = nullptr) : ExtEffect(host, 4, 2) {}
    void process(float**, float**, int32_t) override {}

    using EffectBase::curProgram;
    using EffectBase::hostCallback;
};

// Every dispatcher-reached override appends one entry to calls, so a test checks both which
// operations ran and in what order.
class ProbeEffect : public MinimalEffect {
public:
    using MinimalEffect::MinimalEffect;

    void open() override { log("open"); }
    void close() override { log("close"); }
    void suspend() override { log("suspend"); }
    void resume() override { log("resume"); }
    void setProgram(int32_t program) override { log("setProgram " + std::to_string(program)); }
    void setSampleRate(float) override { log("setSampleRate"); }
    void setBlockSize(int32_t) override { log("setBlockSize"); }
    float getVu() override { return vu; }
    // Logs whether a preset or a bank was asked for, then returns 77 without writing through the
    // pointer, so a test can tell that answer came from here.
    int32_t getChunk(void*, bool isPreset) override {
        log(std::string("getChunk ") + (isPreset ? "preset" : "bank"));
        return 77;
    }
    bool getProgramNameIndexed(int32_t category, int32_t index, char*) override {
        log("getProgramNameIndexed " + std::to_string(category) + " " + std::to_string(index));
        return true;
    }
    bool keysRequired() override { return keysAnswer; }
    // Answers -1 to every query, whatever the text passed.
    int32_t canDo(char*) override { return -1; }

    void log(const std::string& entry) { calls.push_back(entry); }

    // One entry per call, in call order; nothing clears it, so a test sees every call since
    // construction.
    std::vector<std::string> calls;
    // Tests set vu and keysAnswer before dispatching to choose what getVu and keysRequired report.
    float vu = 0.0f;
    bool keysAnswer = false;
};

}  // namespace kestrune
