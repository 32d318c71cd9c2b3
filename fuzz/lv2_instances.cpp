/*
 * Instantiates the mono and stereo editions once at 44100 Hz with the URID map and log features,
 * and aborts if either fails. fresh resets the kept instance and clears the captured messages;
 * withShortLoop also restores a silent loop. The destructor cleans up both.
 */
#include "fuzz/lv2_instances.h"

#include <cstdlib>
#include <vector>

#include "lv2/loop_plugin.h"
#include "tests/lv2/plugin_instance.h"

namespace kestrune {

Lv2Instances::Lv2Instances()
    : descriptors{&lv2_test::descriptorOf(lv2_test::kMonoUri),
                  &lv2_test::descriptorOf(lv2_test::kStereoUri)} {
    // The features list is null-terminated.
    const LV2_Feature* const features[]{map.mapFeatureEntry(), messages.featureEntry(), nullptr};
    for (size_t edition = 0; edition < handles.size(); ++edition) {
        handles[edition] =
            descriptors[edition]->instantiate(descriptors[edition], 44100.0, "/", features);
        if (handles[edition] == nullptr) {
            std::abort();
        }
    }
}

Lv2Instances::~Lv2Instances() {
    for (size_t edition = 0; edition < handles.size(); ++edition) {
        descriptors[edition]->cleanup(handles[edition]);
    }
}

LV2_Handle Lv2Instances::fresh(bool stereo) {
    const LV2_Handle handle = handles[stereo ? 1 : 0];
    // Resetting the shared instance keeps one input's state from reaching the next.
    static_cast<lv2::LoopPlugin*>(handle)->reset();
    messages.clear();
    return handle;
}

LV2_Handle Lv2Instances::withShortLoop(bool stereo) {
    const LV2_Handle handle = fresh(stereo);
    // Static, so the silent buffer is made once and shared by every call.
    static const std::vector<float> silence(kShortLoop, 0.0f);
    auto& plugin = *static_cast<lv2::LoopPlugin*>(handle);
    if (!plugin.restore(SavedLoop{silence, stereo ? 2 : 1, 0, 0, false, false})) {
        std::abort();
    }
    return handle;
}

}  // namespace kestrune
