// Fuzz target: an instance of an LV2 edition, made through lv2_descriptor as a host makes it
// (one of each edition, made once and reset before each input to a new instance's state), driven
// by the actions the input spells out (fuzz/lv2_actions.h), its loop invariants checked after
// each.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "fuzz/lv2_actions.h"
#include "fuzz/lv2_invariants.h"

namespace kestrune {

namespace {

// Keeps one input's run short enough for many runs a second, whatever its length.
constexpr int kMostActions = 256;

void checkLv2Invariants(const Lv2Actions& actions, const char* action) {
    kestrune::checkLv2Invariants(actions.plugin(), actions.channels(), action);
}

}  // namespace

int fuzzLv2Loop(const uint8_t* data, size_t size) {
    static Lv2Instances instances;
    FuzzInput input(data, size);
    Lv2Actions actions(input, instances);
    checkLv2Invariants(actions, "instantiation");
    for (int count = 0; count < kMostActions && !input.exhausted(); ++count) {
        checkLv2Invariants(actions, actions.runNext());
    }
    return 0;
}

}  // namespace kestrune

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return kestrune::fuzzLv2Loop(data, size);
}
