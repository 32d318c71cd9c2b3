#include "lv2/loop_snapshot.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace kestrune::lv2 {

namespace {

constexpr auto kPoll = std::chrono::milliseconds(1);
// A host that keeps the plug-in active calls run() at least every few hundred milliseconds;
// this long without a call, its audio has stopped.
constexpr auto kAudioStopped = std::chrono::seconds(1);

}  // namespace

SavedLoop LoopSnapshot::take(const Looper& looper, bool running) {
    if (slots.empty()) {
        slots.resize(static_cast<size_t>(maxSlots));
    }
    if (!running) {
        copyFrom(looper);
        return copy;
    }
    stage.store(kAsked, std::memory_order_release);
    if (!waitForAudioThread()) {
        // The audio thread did not take the request and no longer runs: copy here.
        copyFrom(looper);
    }
    stage.store(kIdle, std::memory_order_relaxed);
    return copy;
}

// True when the audio thread made the copy; false when this thread took the request back. The
// audio thread takes a request at its next run() and copies in one go, so a request still
// untaken after kAudioStopped means that run() is not being called.
bool LoopSnapshot::waitForAudioThread() {
    const auto asked = std::chrono::steady_clock::now();
    for (;;) {
        std::this_thread::sleep_for(kPoll);
        const int now = stage.load(std::memory_order_acquire);
        if (now == kReady) {
            return true;
        }
        int untaken = kAsked;
        if (now == kAsked && std::chrono::steady_clock::now() - asked > kAudioStopped &&
            stage.compare_exchange_strong(untaken, kCopying, std::memory_order_acquire)) {
            return false;
        }
    }
}

void LoopSnapshot::copyForSaver(const Looper& looper) {
    int asked = kAsked;
    if (stage.compare_exchange_strong(asked, kCopying, std::memory_order_acquire)) {
        copyFrom(looper);
        stage.store(kReady, std::memory_order_release);
    }
}

void LoopSnapshot::copyFrom(const Looper& looper) {
    copy = looper.savedLoop();
    const size_t length = std::min(copy.slots.size(), slots.size());
    std::copy_n(copy.slots.begin(), length, slots.begin());
    copy.slots = {slots.data(), length};
}

}  // namespace kestrune::lv2
