// A test plug-in that fails the way third-party plug-ins do, chosen by FAULT when it is built:
//   FAULT_CRASH_ON_LOAD     a segmentation fault in its entry point;
//   FAULT_CRASH_ON_RENDER   a segmentation fault in its first processReplacing;
//   FAULT_ABORT_ON_RENDER   abort() there;
//   FAULT_EXIT_ON_RENDER    exit(0) there, as if the work were done;
//   FAULT_CRASH_ON_QUERY    a segmentation fault when asked its vendor;
//   FAULT_CRASH_LATER       a write through a null pointer once it has played 44100 frames,
//                           leaving the host's signal handlers as they are (as a plug-in's own
//                           bug does);
//   FAULT_SLOW_RENDER       a millisecond's sleep in every processReplacing (for stopping it);
//   FAULT_HANG_IN_ENTRY     sleeps for ever in its entry point;
//   FAULT_HANG_IN_OPEN      sleeps for ever when opened (effOpen);
//   FAULT_SPIN_ON_RENDER    spins for ever in its first processReplacing;
//   FAULT_BAD_SAMPLES       output 0 is input 0 four times over (clipping in integer formats),
//                           output 1 is NaN on every 100th frame (infinity on every 1000th)
//                           and 0 elsewhere.
// Otherwise it has one input and two outputs, each carrying the input unchanged. The faults
// restore the default action first, so that they end the process by the signal even under the
// sanitizers' handlers (all but FAULT_CRASH_LATER).
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "frame/vst2.h"
#include "tests/host/test_plugins/test_plugin_record.h"

namespace kestrune {

namespace {

struct FaultyPlugin {
    AEffect record{};
    long frame = 0;
};

[[noreturn, maybe_unused]] void fault(int signal) {
    std::signal(signal, SIG_DFL);
    raise(signal);
    std::_Exit(99);
}

[[noreturn, maybe_unused]] void sleepForEver() {
    for (;;) {
        sleep(1000);
    }
}

[[noreturn, maybe_unused]] void spinForEver() {
    static volatile bool spinning = true;
    while (spinning) {
    }
    std::_Exit(99);
}

// A fault of the processor, not a report of the undefined-behaviour checker (which would end the
// program without a signal).
[[maybe_unused]] __attribute__((no_sanitize("undefined"))) void writeNowhere() {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

intptr_t VST_CALL dispatch(AEffect* effect, int32_t opcode, int32_t, intptr_t, void* ptr, float) {
    switch (opcode) {
#ifdef FAULT_HANG_IN_OPEN
    case effOpen: sleepForEver();
#endif
    case effClose: delete static_cast<FaultyPlugin*>(effect->object); return 1;
    case effGetEffectName: std::strcpy(static_cast<char*>(ptr), "Faulty"); return 1;
    case effGetVendorString:
#ifdef FAULT_CRASH_ON_QUERY
        fault(SIGSEGV);
#endif
        std::strcpy(static_cast<char*>(ptr), "Test Bench");
        return 1;
    default: return 0;
    }
}

void VST_CALL processReplacing(AEffect* effect, float** inputs, float** outputs, int32_t frames) {
#if defined(FAULT_CRASH_ON_RENDER)
    fault(SIGSEGV);
#elif defined(FAULT_ABORT_ON_RENDER)
    std::abort();
#elif defined(FAULT_EXIT_ON_RENDER)
    std::exit(0);
#elif defined(FAULT_SLOW_RENDER)
    usleep(1000);
#elif defined(FAULT_SPIN_ON_RENDER)
    spinForEver();
#endif
    auto& plugin = *static_cast<FaultyPlugin*>(effect->object);
#ifdef FAULT_CRASH_LATER
    if (plugin.frame >= 44100) {
        writeNowhere();
    }
#endif
    for (int32_t i = 0; i < frames; ++i, ++plugin.frame) {
#ifdef FAULT_BAD_SAMPLES
        outputs[0][i] = 4.0f * inputs[0][i];
        outputs[1][i] = plugin.frame % 1000 == 0  ? std::numeric_limits<float>::infinity()
                        : plugin.frame % 100 == 0 ? std::numeric_limits<float>::quiet_NaN()
                                                  : 0.0f;
#else
        outputs[0][i] = inputs[0][i];
        outputs[1][i] = inputs[0][i];
#endif
    }
}

}  // namespace

}  // namespace kestrune

extern "C" __attribute__((visibility("default"))) kestrune::AEffect* VST_CALL
VSTPluginMain(kestrune::audioMasterCallback host) {
#ifdef FAULT_CRASH_ON_LOAD
    kestrune::fault(SIGSEGV);
#elif defined(FAULT_HANG_IN_ENTRY)
    kestrune::sleepForEver();
#endif
    if (!kestrune::test_plugin::hostAnswers(host)) {
        return nullptr;
    }
    auto* plugin = new (std::nothrow) kestrune::FaultyPlugin;
    if (plugin == nullptr) {
        return nullptr;
    }
    kestrune::test_plugin::fillRecord(plugin->record, plugin,
                                      {kestrune::dispatch, kestrune::processReplacing, 0, 1, 2,
                                       kestrune::fourCharCode('F', 'a', 'u', 'l')});
    return &plugin->record;
}
