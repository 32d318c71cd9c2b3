/*
 * Loads a VST 2 plug-in and wraps every call the host makes into it. createEffect calls the
 * library's entry point while a pending host context answers its callbacks, then checks the
 * returned record's magic number. The Plugin constructor binds its context to that record and
 * opens the effect. The destructor switches the effect off, closes it and only then drops the
 * binding. Each call into the plug-in runs under a WatchedCall, so a watcher can name the call
 * that hangs.
 */
#include "host/plugin/plugin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/common/host_error.h"
#include "host/plugin/call_watch.h"

namespace kestrune {

namespace {

// Plug-ins may write more than the 8 or 24 characters the interface allows; give them room.
constexpr size_t kTextBufferSize = 512;

std::string hex32(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", static_cast<uint32_t>(value));
    return text;
}

std::string printable(const char* text) {
    std::string result;
    for (const char* c = text; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        // Control bytes become '?', while bytes from 0x80 up are kept.
        result.push_back(byte < 0x20 || byte == 0x7F ? '?' : *c);
    }
    return result;
}

AEffect* createEffect(const PluginModule& library, HostContext& context) {
    // The record is unknown until the entry point returns, so callbacks made during it get this
    // context on this thread.
    const PendingHostContext pending(context);
    AEffect* effect = nullptr;
    {
        const WatchedCall entry(library.entryActivity());
        effect = library.entry()(hostCallback);
    }
    if (effect == nullptr) {
        throw HostError(library.path(), "the plug-in's entry point returned no effect");
    }
    if (effect->magic != kEffectMagic) {
        throw HostError(library.path(), "not a VST 2 plug-in record (magic " +
                                            hex32(effect->magic) + ", expected 'VstP')");
    }
    return effect;
}

}  // namespace

Plugin::Plugin(const std::filesystem::path& path)
    : library(path), effect(createEffect(library, context)),
      binding(std::make_unique<HostContextBinding>(effect, context)) {
    // effOpen is sent after the binding exists, so callbacks made while opening find this
    // plug-in's context.
    dispatch(effOpen);
}

Plugin::~Plugin() {
    stop();
    dispatch(effClose);
    // The binding is dropped last, so callbacks made during effClose still find this plug-in's
    // context.
    binding.reset();
}

intptr_t Plugin::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    const WatchedCall call(dispatcherActivity(opcode));
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

Plugin::TextAnswer Plugin::askText(int32_t opcode, int32_t index, intptr_t value) {
    std::vector<char> buffer(kTextBufferSize, '\0');
    const intptr_t answer = dispatch(opcode, index, value, buffer.data());
    // The terminator is forced, so a plug-in that fills the whole buffer still yields a string
    // that ends inside it.
    buffer.back() = '\0';
    return {answer, printable(buffer.data())};
}

void Plugin::configure(float sampleRate, int32_t maxBlockSize) {
    // The binding changes before the plug-in is told, so a plug-in that asks for the rate or block
    // size while answering gets the new values.
    binding->update({sampleRate, maxBlockSize});
    dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
    dispatch(effSetBlockSize, 0, maxBlockSize);
}

int32_t Plugin::connectInputs(int32_t channels) {
    // Inputs the record declares count first, up to channels, and each further input accepted in
    // turn adds one. With 2 declared inputs and 4 channels, inputs 2 and 3 being accepted gives 4;
    // input 1 is asked but already counted.
    heard = std::clamp(effect->numInputs, 0, channels);
    for (int32_t input = 1; input < channels; ++input) {
        const bool accepted = dispatch(effConnectInput, input, 1) != 0;
        if (accepted && input == heard) {
            ++heard;
        }
    }
    return heard;
}

void Plugin::start() {
    if (!running) {
        dispatch(effMainsChanged, 0, 1);
        running = true;
    }
}

void Plugin::stop() {
    // Only a running effect is switched off: some plug-ins complain when switched off twice.
    if (running) {
        dispatch(effMainsChanged, 0, 0);
        running = false;
    }
}

float Plugin::parameter(int32_t index) const {
    const WatchedCall call("answer getParameter");
    return effect->getParameter != nullptr ? effect->getParameter(effect, index) : 0.0f;
}

void Plugin::setParameter(int32_t index, float value) {
    if (effect->setParameter != nullptr) {
        const WatchedCall call("answer setParameter");
        effect->setParameter(effect, index, value);
    }
}

void Plugin::process(float** inputs, float** outputs, int32_t frames, int32_t outputCount) {
    if ((effect->flags & effFlagsCanReplacing) != 0 && effect->processReplacing != nullptr) {
        const WatchedCall call("return from processReplacing");
        effect->processReplacing(effect, inputs, outputs, frames);
        return;
    }
    // Under VST 2, the older process call adds into the outputs, so they are cleared first. If the
    // plug-in has no process either, the block stays silent.
    for (int32_t ch = 0; ch < outputCount; ++ch) {
        std::fill_n(outputs[ch], frames, 0.0f);
    }
    if (effect->process != nullptr) {
        const WatchedCall call("return from process");
        effect->process(effect, inputs, outputs, frames);
    }
}

}  // namespace kestrune
