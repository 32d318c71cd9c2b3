// Fuzz target: one instance of an LV2 edition per input, made through lv2_descriptor as a host
// makes it, driven by the actions the input spells out (fuzz/lv2_actions.h), its loop invariants
// checked after each, destroyed at the end.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "fuzz/loop_invariants.h"
#include "fuzz/lv2_actions.h"

namespace kestrune {

namespace {

// Keeps one input's run short enough for many runs a second, whatever its length.
constexpr int kMostActions = 256;

void checkLv2Invariants(const Lv2Actions& actions, const char* action) {
    const lv2::LoopPlugin& plugin = actions.plugin();
    const Looper& looper = plugin.engine();
    checkLooperInvariants(looper, action);
    const float* const loop = looper.loop().data();
    const lv2::PreallocatedSlots& store = plugin.slotStore();
    if (!store.holds(loop) || looper.loopLength() > store.capacity()) {
        failLooperCheck(action, "the loop is not in one of the buffers made at instantiation",
                        looper);
    }
    if (looper.channels() != actions.channels()) {
        failLooperCheck(action, "the loop's channel count is not the edition's", looper);
    }
}

}  // namespace

int fuzzLv2Loop(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    lv2_test::UridMap urids;
    lv2_test::CapturingLog log;
    Lv2Actions actions(input, urids, log);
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
