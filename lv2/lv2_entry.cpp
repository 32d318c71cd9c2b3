// The library's one export: lv2_descriptor, which lists the two editions of the looper. The
// descriptor functions turn the host's C calls into calls on LoopPlugin; no exception leaves
// them.
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <cstring>

#include "lv2/loop_plugin.h"
#include "lv2/loop_state.h"

namespace kestrune::lv2 {

namespace {

LoopPlugin& pluginOf(LV2_Handle instance) { return *static_cast<LoopPlugin*>(instance); }

template <int32_t Channels>
LV2_Handle instantiate(const LV2_Descriptor*, double sampleRate, const char*,
                       const LV2_Feature* const* features) {
    try {
        return LoopPlugin::create(Channels, sampleRate, features).release();
    } catch (...) {
        return nullptr;
    }
}

void connectPort(LV2_Handle instance, uint32_t port, void* data) {
    pluginOf(instance).connectPort(port, data);
}

void activate(LV2_Handle instance) { pluginOf(instance).activate(); }

void run(LV2_Handle instance, uint32_t frames) { pluginOf(instance).run(frames); }

void deactivate(LV2_Handle instance) { pluginOf(instance).deactivate(); }

void cleanup(LV2_Handle instance) { delete &pluginOf(instance); }

const void* extensionData(const char* uri) {
    if (std::strcmp(uri, LV2_STATE__interface) == 0) {
        return &loopStateInterface();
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
    switch (index) {
    case 0: return &kestrune::lv2::kMono;
    case 1: return &kestrune::lv2::kStereoIn;
    default: return nullptr;
    }
}
