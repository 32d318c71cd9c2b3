// Fuzz target: the LV2 edition's state restore from bytes, as a session that someone else wrote
// may supply it: the saved properties, each present or missing, of its type or another, of its
// size or another, and the loop's WAV file as the state's chunk. One instance of each edition is
// reused, reset before each input. After the restore the loop's invariants must hold, and the
// loop is either the saved one (when nothing was reported) or a fresh one.
//
// Byte format: the edition (even: mono, odd: stereo); for each of length, channels, position,
// marker, reverse and half speed a form byte (modulo 4: 0 as saved, 1 missing, 2 of another
// type, 3 of another size) and its value (int32, little-endian); then a byte (odd: no WAV
// chunk); the rest is the WAV file.
#include <lv2/atom/atom.h>
#include <lv2/state/state.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/loop_invariants.h"
#include "fuzz/lv2_instances.h"
#include "fuzz/lv2_invariants.h"
#include "lv2/urids.h"
#include "tests/lv2/state_store.h"

namespace kestrune {

namespace {

enum class Form : uint8_t { AsSaved, Missing, OtherType, OtherSize };

struct Property {
    const char* key;
    const char* type;
};

constexpr std::array<Property, 6> kProperties{{
    {lv2::kLengthKey, LV2_ATOM__Int},
    {lv2::kChannelsKey, LV2_ATOM__Int},
    {lv2::kPositionKey, LV2_ATOM__Int},
    {lv2::kMarkerKey, LV2_ATOM__Int},
    {lv2::kReverseKey, LV2_ATOM__Bool},
    {lv2::kHalfSpeedKey, LV2_ATOM__Bool},
}};

const LV2_State_Interface& stateOf(const LV2_Descriptor& descriptor) {
    return *static_cast<const LV2_State_Interface*>(
        descriptor.extension_data(LV2_STATE__interface));
}

struct Given {
    bool length = false;  // a state without a length is a reset, not a saved loop
    int32_t lengthValue = 0;
    int32_t position = 0;
};

// The properties as the input spells them.
Given fillProperties(FuzzInput& input, lv2_test::UridMap& urids, lv2_test::StateStore& store) {
    Given given;
    for (size_t i = 0; i < kProperties.size(); ++i) {
        const auto form = static_cast<Form>(input.byte() % 4);
        const int32_t value = input.int32();
        if (i == 0) {
            given.length = form != Form::Missing;
            given.lengthValue = value;
        } else if (i == 2) {
            given.position = value;
        }
        if (form == Form::Missing) {
            continue;
        }
        lv2_test::StateStore::Value& stored = store.values[urids.map(kProperties[i].key)];
        stored.type = urids.map(form == Form::OtherType ? LV2_ATOM__Float : kProperties[i].type);
        stored.bytes.resize(form == Form::OtherSize ? 2 : sizeof value);
        std::memcpy(stored.bytes.data(), &value, stored.bytes.size());
    }
    return given;
}

bool refused(const std::vector<std::string>& messages) {
    return std::any_of(messages.begin(), messages.end(), [](const std::string& message) {
        return message.find("not restored") != std::string::npos;
    });
}

}  // namespace

int fuzzLv2State(const uint8_t* data, size_t size) {
    static Lv2Instances instances;
    FuzzInput input(data, size);
    const bool stereo = input.byte() % 2 != 0;
    const LV2_Handle handle = instances.fresh(stereo);
    lv2_test::UridMap& urids = instances.urids();
    lv2_test::StateStore store;
    const Given given = fillProperties(input, urids, store);
    if (input.byte() % 2 == 0) {
        size_t offset = 1 + kProperties.size() * 5 + 1;
        offset = std::min(offset, size);
        lv2_test::StateStore::Value& wav = store.values[urids.map(lv2::kLoopWavKey)];
        wav.type = urids.map(LV2_ATOM__Chunk);
        wav.bytes.assign(data + offset, data + size);
    }

    const auto& plugin = *static_cast<const lv2::LoopPlugin*>(handle);
    if (store.restore(stateOf(instances.descriptor(stereo)), handle) != LV2_STATE_SUCCESS) {
        failLooperCheck("restore", "the restore failed", plugin.looper());
    }
    checkLv2Invariants(plugin, stereo ? 2 : 1, "restore");
    const Looper& looper = plugin.looper();
    const bool fresh = !given.length || refused(instances.log().messages());
    if (!fresh &&
        (looper.loopLength() != given.lengthValue || looper.position() != given.position)) {
        failLooperCheck("restore", "a restored loop is not the saved one", looper);
    }
    if (fresh && (looper.loopLength() != Looper::kInitialLength || looper.position() != 0)) {
        failLooperCheck("restore", "a refused state left no fresh loop", looper);
    }
    return 0;
}

}  // namespace kestrune

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return kestrune::fuzzLv2State(data, size);
}
