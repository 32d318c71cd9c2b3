// The library's one export: lv2_descriptor, which lists the two editions of the looper. The
// descriptor functions turn the host's C calls into calls on LoopPlugin; no exception leaves
// them.
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "loop/command_note_names.h"
#include "lv2/host_extensions.h"
#include "lv2/loop_plugin.h"
#include "lv2/loop_state.h"

namespace kestrune::lv2 {

namespace {

LoopPlugin& pluginOf(LV2_Handle instance) { return *static_cast<LoopPlugin*>(instance); }

// One instantiation for each edition: 1 channel for the mono edition, 2 for the stereo-in one.
template <int32_t Channels>
LV2_Handle instantiate(const LV2_Descriptor*, double sampleRate, const char*,
                       const LV2_Feature* const* features) {
    try {
        // release() hands ownership to the host, and cleanup() deletes the object again.
        return LoopPlugin::create(Channels, sampleRate, features).release();
    } catch (...) {
        // Any exception, memory included, becomes null, which the host takes as a failed
        // instantiation.
        return nullptr;
    }
}

void connectPort(LV2_Handle instance, uint32_t port, void* data) {
    pluginOf(instance).connectPort(port, data);
}

void activate(LV2_Handle instance) { pluginOf(instance).activate(); }

void run(LV2_Handle instance, uint32_t frames) { pluginOf(instance).run(frames); }

void deactivate(LV2_Handle instance) { pluginOf(instance).deactivate(); }

// Deletes the object that instantiate released to the host.
void cleanup(LV2_Handle instance) { delete &pluginOf(instance); }

InlineDisplaySurface* renderInlineDisplay(LV2_Handle instance, uint32_t width, uint32_t maxHeight) {
    InlineDisplay* const display = pluginOf(instance).inlineDisplay();
    // Null when the plug-in has no inline display to render.
    return display != nullptr ? display->render(width, maxHeight) : nullptr;
}

// A copy the host frees with freeText(); null when memory runs out.
char* hostCopy(const std::string& text) {
    // malloc pairs with freeText's std::free; the copy includes the terminating zero.
    auto* const copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr) {
        std::memcpy(copy, text.c_str(), text.size() + 1);
    }
    return copy;
}

char* noteNames(LV2_Handle instance) {
    // Building the names may throw, and no exception may reach the host.
    try {
        return hostCopy(commandNoteNames(pluginOf(instance).noteNamesModel()));
    } catch (...) {
        return nullptr;
    }
}

char* noteNamesModel(LV2_Handle instance) {
    try {
        return hostCopy(pluginOf(instance).noteNamesModel());
    } catch (...) {
        return nullptr;
    }
}

void freeText(char* text) { std::free(text); }

// Static tables, so the pointers extensionData returns stay valid as long as the library is
// loaded.
const InlineDisplayInterface kInlineDisplay{renderInlineDisplay};
const MidnamInterface kMidnam{noteNames, noteNamesModel, freeText};

// Unknown URIs give null, telling the host the extension is not offered.
const void* extensionData(const char* uri) {
    if (std::strcmp(uri, LV2_STATE__interface) == 0) {
        return &loopStateInterface();
    }
    if (std::strcmp(uri, kInlineDisplayInterface) == 0) {
        return &kInlineDisplay;
    }
    if (std::strcmp(uri, kMidnamInterface) == 0) {
        return &kMidnam;
    }
    return nullptr;
}

const LV2_Descriptor kMono{"urn:kestrune:loop", instantiate<1>, connectPort,  activate, run,
                           deactivate,          cleanup,        extensionData};
const LV2_Descriptor kStereoIn{"urn:kestrune:loop-stereo-in",
                               instantiate<2>,
                               connectPort,
                               activate,
                               run,
                               deactivate,
                               cleanup,
                               extensionData};

}  // namespace

}  // namespace kestrune::lv2

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    // Index 0 is the mono edition and 1 the stereo-in one; any other index ends the host's
    // listing.
    switch (index) {
    case 0: return &kestrune::lv2::kMono;
    case 1: return &kestrune::lv2::kStereoIn;
    default: return nullptr;
    }
}
