/*
 * Creates the effect only after the host answers a version query, and gives the host only the
 * effect's record.
 */
#include "loop/loop_entry.h"

#include <new>

#include "loop/loop_effect.h"

namespace kestrune {

AEffect* openLoopEffect(audioMasterCallback hostCallback) {
    if (hostCallback == nullptr) {
        return nullptr;
    }
    if (hostCallback(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) {
        return nullptr;
    }
    auto* effect = new (std::nothrow) LoopEffect(hostCallback);
    if (effect == nullptr) {
        return nullptr;
    }
    // Allocation in the constructor does not throw; a missing bank or loop shows only here.
    if (!effect->isComplete()) {
        delete effect;
        return nullptr;
    }
    return effect->getAeffect();
}

}  // namespace kestrune
