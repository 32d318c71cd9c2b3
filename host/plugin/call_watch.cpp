/*
 * Records which call into the plug-in is running and since when, so a watcher can tell when it has
 * run past a time limit. watchCallsIn sets the process-wide pointer that each WatchedCall reads in
 * its constructor. The constructor stores an activity literal and a monotonic start time, and the
 * destructor clears the start time. overdueCall reads those two fields from the watcher's side.
 * sharedCallWatch places the record in anonymous shared memory, so a forked child and its parent
 * see the same record.
 */
#include "host/plugin/call_watch.h"

#include <sys/mman.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <new>
#include <stdexcept>

namespace kestrune {

namespace {

// Every WatchedCall constructor reads this; while it is null, calls go unmarked.
std::atomic<CallWatch*> activeWatch{nullptr};

// In the order of the dispatcher's opcodes.
constexpr std::array kDispatcherActivities{
    "answer effOpen",
    "answer effClose",
    "answer effSetProgram",
    "answer effGetProgram",
    "answer effSetProgramName",
    "answer effGetProgramName",
    "answer effGetParamLabel",
    "answer effGetParamDisplay",
    "answer effGetParamName",
    "answer effGetVu",
    "answer effSetSampleRate",
    "answer effSetBlockSize",
    "answer effMainsChanged",
    "answer effEditGetRect",
    "answer effEditOpen",
    "answer effEditClose",
    "answer effEditDraw",
    "answer effEditMouse",
    "answer effEditKey",
    "answer effEditIdle",
    "answer effEditTop",
    "answer effEditSleep",
    "answer effIdentify",
    "answer effGetChunk",
    "answer effSetChunk",
    "answer effProcessEvents",
    "answer effCanBeAutomated",
    "answer effString2Parameter",
    "answer effGetNumProgramCategories",
    "answer effGetProgramNameIndexed",
    "answer effCopyProgram",
    "answer effConnectInput",
    "answer effConnectOutput",
    "answer effGetInputProperties",
    "answer effGetOutputProperties",
    "answer effGetPlugCategory",
    "answer effGetCurrentPosition",
    "answer effGetDestinationBuffer",
    "answer effOfflineNotify",
    "answer effOfflinePrepare",
    "answer effOfflineRun",
    "answer effProcessVarIo",
    "answer effSetSpeakerArrangement",
    "answer effSetBlockSizeAndSampleRate",
    "answer effSetBypass",
    "answer effGetEffectName",
    "answer effGetErrorText",
    "answer effGetVendorString",
    "answer effGetProductString",
    "answer effGetVendorVersion",
    "answer effVendorSpecific",
    "answer effCanDo",
    "answer effGetTailSize",
    "answer effIdle",
    "answer effGetIcon",
    "answer effSetViewPosition",
    "answer effGetParameterProperties",
    "answer effKeysRequired",
    "answer effGetVstVersion",
};

}  // namespace

void CallWatch::reset() {
    since.store(0);
    activity.store(nullptr);
}

// The number is printed with six decimals, then trailing zeros and a bare point are removed: 10
// gives "10.000000", then "10", then "10 s", and 0.5 gives "0.5 s".
std::string TimeLimit::text() const {
    char number[32];
    std::snprintf(number, sizeof number, "%.6f", seconds);
    std::string trimmed = number;
    while (trimmed.back() == '0') {
        trimmed.pop_back();
    }
    if (trimmed.back() == '.') {
        trimmed.pop_back();
    }
    return trimmed + " s";
}

CallWatch& sharedCallWatch() {
    // The record is made once, on first use, and never unmapped. Placement new builds it inside
    // the shared mapping, so both processes after a fork use the same atomics.
    static CallWatch* const watch = [] {
        void* memory = mmap(nullptr, sizeof(CallWatch), PROT_READ | PROT_WRITE,
                            MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) {
            throw std::runtime_error("cannot map memory to watch the plug-in in");
        }
        return new (memory) CallWatch;
    }();
    return *watch;
}

void watchCallsIn(CallWatch* watch) { activeWatch.store(watch); }

int64_t monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::optional<std::string> overdueCall(const CallWatch& watch, TimeLimit limit) {
    const int64_t since = watch.since.load();
    // A since of 0 means no call is running, so nothing can be overdue.
    if (limit.unlimited() || since == 0) {
        return std::nullopt;
    }
    const double running = static_cast<double>(monotonicNanoseconds() - since) / 1e9;
    if (running < limit.seconds) {
        return std::nullopt;
    }
    const char* activity = watch.activity.load();
    return std::string("did not ") + (activity != nullptr ? activity : "answer") + " within " +
           limit.text();
}

WatchedCall::WatchedCall(const char* activity) : watch(activeWatch.load()) {
    // A nonzero since means an outer call is already marked. This call then takes no part, so the
    // outer activity and start time stay, and its destructor clears nothing.
    if (watch == nullptr || watch->since.load() != 0) {
        watch = nullptr;  // not watched, or inside a call already marked
        return;
    }
    // The activity is stored before since, so by the time a watcher sees a start time, an activity
    // is already in place.
    watch->activity.store(activity);
    watch->since.store(monotonicNanoseconds());
}

WatchedCall::~WatchedCall() {
    if (watch != nullptr) {
        watch->since.store(0);
    }
}

const char* dispatcherActivity(int32_t opcode) {
    // Opcodes outside the table, negative ones included, get a general activity.
    if (opcode < 0 || static_cast<size_t>(opcode) >= kDispatcherActivities.size()) {
        return "answer its dispatcher";
    }
    return kDispatcherActivities[static_cast<size_t>(opcode)];
}

}  // namespace kestrune
