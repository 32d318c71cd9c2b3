// One effect of a loaded plug-in, owned: created through the library's entry point and checked to
// be a VST 2 record, switched off and closed (effMainsChanged 0, effClose) when it goes away.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "host/plugin/host_callback.h"
#include "host/plugin/plugin_module.h"

namespace kestrune {

class Plugin {
public:
    explicit Plugin(const std::filesystem::path& path);
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    const AEffect& record() const { return *effect; }
    const std::filesystem::path& path() const { return library.path(); }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);
    struct TextAnswer {
        intptr_t answer = 0;
        std::string text;
    };
    // A text the plug-in writes into a buffer of ours (names, labels, display texts).
    TextAnswer askText(int32_t opcode, int32_t index = 0, intptr_t value = 0);
    std::string text(int32_t opcode, int32_t index = 0) { return askText(opcode, index).text; }

    void configure(float sampleRate, int32_t maxBlockSize);
    // Tells the plug-in that inputs 1..channels-1 carry audio. Answers how many of the `channels`
    // it hears: those it declares, and past them each it accepts when connected (answering
    // effConnectInput with non-zero), as KestruneVSTi does with its second input.
    int32_t connectInputs(int32_t channels);
    // The answer of the last connectInputs.
    int32_t heardInputs() const { return heard; }
    void start();
    void stop();

    float parameter(int32_t index) const;
    void setParameter(int32_t index, float value);

    // Runs one block: processReplacing, or the accumulating process on cleared outputs.
    void process(float** inputs, float** outputs, int32_t frames, int32_t outputCount);

private:
    PluginModule library;
    HostContext context;
    AEffect* effect = nullptr;
    std::unique_ptr<HostContextBinding> binding;
    bool running = false;
    int32_t heard = 0;
};

}  // namespace kestrune
