// What a host keeps of a plug-in's saved state: the properties the plug-in stores, and a folder
// for the files it makes (state:makePath, state:mapPath, state:freePath), or no folder at all.
#pragma once

#include <lv2/state/state.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/lv2/plugin_instance.h"

namespace kestrune::lv2_test {

// Acts as the host's side of state save and restore. The plug-in writes each property through
// storeCall into values, keyed by URID, and reads them back through retrieveCall. The path
// features carry a pointer to this store.
class StateStore {
public:
    struct Value {
        uint32_t type = 0;
        uint32_t flags = 0;
        std::vector<uint8_t> bytes;
    };

    // With a folder the plug-in gets makePath and mapPath on save; without, it gets neither.
    explicit StateStore(std::filesystem::path folder = {}) : dir(std::move(folder)) {}
    // The makePath and mapPath handles hold this; a copy would still send the plug-in's path calls
    // to the original store.
    StateStore(const StateStore&) = delete;
    StateStore& operator=(const StateStore&) = delete;

    LV2_State_Status save(const LV2_State_Interface& state, LV2_Handle instance) {
        // Cleared first, so after a save values holds only what that save stored.
        values.clear();
        const std::vector<const LV2_Feature*> features = featureList(true);
        return state.save(instance, storeCall, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                          features.data());
    }
    LV2_State_Status restore(const LV2_State_Interface& state, LV2_Handle instance) {
        const std::vector<const LV2_Feature*> features = featureList(false);
        // values is not cleared here, so a test can change or remove entries between save and
        // restore.
        return state.restore(instance, retrieveCall, this, 0, features.data());
    }
    LV2_State_Status save(const PluginInstance& plugin) {
        return save(plugin.state(), plugin.instance());
    }
    LV2_State_Status restore(const PluginInstance& plugin) {
        return restore(plugin.state(), plugin.instance());
    }

    // Public so a test can read or tamper with what was saved.
    std::map<uint32_t, Value> values;
    const std::filesystem::path& folder() const { return dir; }

private:
    // freePath is always offered and mapPath only with a folder; makePath is added only when
    // saving with a folder. The null at the end terminates the feature array, as LV2 requires.
    std::vector<const LV2_Feature*> featureList(bool saving) const {
        std::vector<const LV2_Feature*> features{&freeEntry};
        if (!dir.empty()) {
            features.push_back(&mapEntry);
            if (saving) {
                features.push_back(&makeEntry);
            }
        }
        features.push_back(nullptr);
        return features;
    }

    static char* copyOf(const std::string& text) {
        // Allocated with malloc because freePathCall releases these strings with std::free.
        char* const copy = static_cast<char*>(std::malloc(text.size() + 1));
        std::memcpy(copy, text.c_str(), text.size() + 1);
        return copy;
    }
    static LV2_State_Status storeCall(LV2_State_Handle handle, uint32_t key, const void* value,
                                      size_t size, uint32_t type, uint32_t flags) {
        const auto* const bytes = static_cast<const uint8_t*>(value);
        // The bytes are copied because the plug-in's pointer is only valid during the call.
        // Storing an existing key replaces its earlier value.
        static_cast<StateStore*>(handle)->values[key] = {type, flags, {bytes, bytes + size}};
        return LV2_STATE_SUCCESS;
    }
    static const void* retrieveCall(LV2_State_Handle handle, uint32_t key, size_t* size,
                                    uint32_t* type, uint32_t* flags) {
        auto& values = static_cast<StateStore*>(handle)->values;
        const auto found = values.find(key);
        // For an absent key, nullptr is returned and size, type and flags are left untouched.
        if (found == values.end()) {
            return nullptr;
        }
        *size = found->second.bytes.size();
        *type = found->second.type;
        *flags = found->second.flags;
        // Points into values and stays valid only until that entry changes or values is cleared by
        // the next save.
        return found->second.bytes.data();
    }
    static char* makePathCall(LV2_State_Make_Path_Handle handle, const char* path) {
        return copyOf((static_cast<StateStore*>(handle)->dir / path).string());
    }
    static char* abstractPathCall(LV2_State_Map_Path_Handle handle, const char* path) {
        // Done lexically, with no file system access: with folder /s, /s/a.wav becomes a.wav, and
        // a path outside the folder gets a ../ form.
        return copyOf(std::filesystem::path(path)
                          .lexically_relative(static_cast<StateStore*>(handle)->dir)
                          .string());
    }
    static char* absolutePathCall(LV2_State_Map_Path_Handle handle, const char* path) {
        return copyOf((static_cast<StateStore*>(handle)->dir / path).string());
    }
    static void freePathCall(LV2_State_Free_Path_Handle, char* path) { std::free(path); }

    std::filesystem::path dir;
    LV2_State_Make_Path makePath{this, makePathCall};
    LV2_State_Map_Path mapPath{this, abstractPathCall, absolutePathCall};
    // The handle is null because freePathCall does not use it.
    LV2_State_Free_Path freePath{nullptr, freePathCall};
    LV2_Feature makeEntry{LV2_STATE__makePath, &makePath};
    LV2_Feature mapEntry{LV2_STATE__mapPath, &mapPath};
    LV2_Feature freeEntry{LV2_STATE__freePath, &freePath};
};

}  // namespace kestrune::lv2_test
