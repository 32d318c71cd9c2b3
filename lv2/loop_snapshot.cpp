#include "lv2/loop_snapshot.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>

#include "loop/command_table.h"

#if defined(__linux__)
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace kestrune::lv2 {

namespace {

constexpr auto kPoll = std::chrono::milliseconds(1);
// A host that keeps the plug-in active calls run() once a block; no call for this long and for
// four blocks' time means that its audio has stopped.
constexpr auto kAudioStoppedFloor = std::chrono::milliseconds(50);
constexpr double kAudioStoppedBlocks = 4.0;
// Slots that run() copies at the start of a call: 256 KiB, some 25 to 40 us. A call of long
// blocks copies four blocks' worth of slots, so that the slots swept meanwhile stay fewer than
// those copied.
constexpr size_t kChunkSlots = 65536;
constexpr size_t kChunkBlocks = 4;
// Loop commands during one copy after which the next call copies the whole loop at once.
constexpr int kMostRestarts = 3;

#if defined(__linux__)
bool registerMembarrier() {
    const long commands = syscall(__NR_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
    return commands > 0 && (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0 &&
           syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
}

// Every thread of the process passes a full memory barrier before this returns.
void processWideFence() { syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0); }
#else
bool registerMembarrier() { return false; }
void processWideFence() {}
#endif

// ThreadSanitizer does not see the barrier that membarrier puts into other threads: its builds
// check the sequentially consistent flags instead.
#if defined(__SANITIZE_THREAD__)
constexpr bool kSanitizingThreads = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kSanitizingThreads = true;
#else
constexpr bool kSanitizingThreads = false;
#endif
#else
constexpr bool kSanitizingThreads = false;
#endif

bool membarrierRegistered() {
    static const bool registered = !kSanitizingThreads && registerMembarrier();
    return registered;
}

}  // namespace

LoopSnapshot::LoopSnapshot(int32_t maxSlots, uint32_t sampleRate)
    : maxSlots(maxSlots), rate(std::max<uint32_t>(sampleRate, 1)),
      membarrierAvailable(membarrierRegistered()) {}

// On any channel; a message that may be one (a controller's value unchecked) counts as one, as
// restarting a copy only costs time.
bool LoopSnapshot::isLoopCommand(uint8_t status, uint8_t data1, uint8_t data2) {
    const int kind = status & 0xF0;
    if (kind == looper_midi::kNoteOn && data2 > 0) {
        return loopCommandOfNote(data1).has_value();
    }
    return kind == looper_midi::kControlChange &&
           std::any_of(kLoopControllers.begin(), kLoopControllers.end(),
                       [&](const LoopController& command) { return command.controller == data1; });
}

SavedLoop LoopSnapshot::take(const Looper& looper, bool running) {
    if (slots.empty()) {
        slots.resize(static_cast<size_t>(maxSlots));
    }
    if (!running) {
        copyWhole(looper);
        return copy;
    }
    stage.store(kAsked, std::memory_order_release);
    if (!waitForAudioThread()) {
        // This thread holds the loop: no run() touches it until it lets go.
        if (stage.load(std::memory_order_acquire) != kReady) {
            copying = false;
            copyWhole(looper);
        }
        stage.store(kIdle, std::memory_order_relaxed);
        saverHolds.store(false, std::memory_order_release);
        return copy;
    }
    stage.store(kIdle, std::memory_order_relaxed);
    return copy;
}

// True when the audio thread made the copy; false when it has stopped and this thread holds the
// loop instead.
bool LoopSnapshot::waitForAudioThread() {
    uint32_t seenRuns = turn.load(std::memory_order_relaxed);
    auto lastRun = std::chrono::steady_clock::now();
    for (;;) {
        if (stage.load(std::memory_order_acquire) == kReady) {
            return true;
        }
        std::this_thread::sleep_for(kPoll);
        const auto now = std::chrono::steady_clock::now();
        const uint32_t nowRuns = turn.load(std::memory_order_relaxed);
        if (nowRuns != seenRuns) {
            seenRuns = nowRuns;
            lastRun = now;
            continue;
        }
        const std::chrono::duration<double> block(
            static_cast<double>(lastFrames.load(std::memory_order_relaxed)) / rate);
        if (now - lastRun >= std::max<std::chrono::duration<double>>(kAudioStoppedFloor,
                                                                     kAudioStoppedBlocks * block) &&
            holdLoop()) {
            return false;
        }
    }
}

// The saving thread's side of the exclusion: this thread raises its flag, then looks at the audio
// thread's; run() raises its flag, then looks at this one's (announceRun). With a full barrier
// between on both sides, at least one of the two sees the other's flag raised: never both go on.
bool LoopSnapshot::holdLoop() {
    saverHolds.store(true, std::memory_order_seq_cst);
    if (membarrierAvailable) {
        processWideFence();
    }
    if ((turn.load(std::memory_order_seq_cst) & 1u) != 0) {
        saverHolds.store(false, std::memory_order_release);
        return false;
    }
    return true;
}

void LoopSnapshot::copyWhole(const Looper& looper) {
    const std::span<const float> loop = looper.loop();
    const size_t count = std::min(loop.size(), slots.size());
    std::copy_n(loop.begin(), count, slots.begin());
    copy = looper.savedLoop();
    copy.slots = {slots.data(), count};
}

void LoopSnapshot::serve(const Looper& looper, uint32_t frames) {
    if (!copying || loopChanged(looper)) {
        startCopy(looper);
    }
    const size_t blockSlots = size_t{frames} * static_cast<size_t>(looper.channels());
    size_t budget = restarts > kMostRestarts ? std::numeric_limits<size_t>::max()
                                             : std::max(kChunkSlots, kChunkBlocks * blockSlots);
    for (;;) {
        budget -= copyArc(budget);
        if (pass.done < pass.count) {
            return;
        }
        if (swept == 0) {
            finish(looper);
            return;
        }
        nextPass(looper);
        if (budget == 0) {
            return;
        }
    }
}

bool LoopSnapshot::loopChanged(const Looper& looper) const {
    return commandRan || looper.loop().data() != source || looper.loopLength() != length ||
           looper.reverse() != reverse;
}

void LoopSnapshot::startCopy(const Looper& looper) {
    restarts = copying ? restarts + 1 : 0;
    copying = true;
    commandRan = false;
    source = looper.loop().data();
    length = std::min(looper.loopLength(), maxSlots);
    reverse = looper.reverse();
    pass = {0, length, 0};
    sweptFrom = looper.position();
    swept = 0;
}

// Copies up to `budget` slots of the pass; answers how many.
size_t LoopSnapshot::copyArc(size_t budget) {
    size_t copied = 0;
    while (pass.done < pass.count && copied < budget) {
        const int32_t at = (pass.first + pass.done) % length;
        const auto upToEnd = static_cast<size_t>(std::min(pass.count - pass.done, length - at));
        const size_t count = std::min(upToEnd, budget - copied);
        std::memcpy(slots.data() + at, source + at, count * sizeof(float));
        pass.done += static_cast<int32_t>(count);
        copied += count;
    }
    return copied;
}

// The slots that the blocks of the last pass overdubbed: from where the playhead stood when it
// began, as far as it has moved, in its direction.
void LoopSnapshot::nextPass(const Looper& looper) {
    const int32_t first =
        reverse ? ((sweptFrom - swept + 1) % length + length) % length : sweptFrom;
    pass = {first, swept, 0};
    sweptFrom = looper.position();
    swept = 0;
}

void LoopSnapshot::sweep(const Looper& looper, uint32_t frames) {
    const int64_t moved = int64_t{frames} * looper.channels();
    swept = static_cast<int32_t>(std::min<int64_t>(length, swept + moved));
}

void LoopSnapshot::finish(const Looper& looper) {
    copy = looper.savedLoop();
    copy.slots = {slots.data(), static_cast<size_t>(length)};
    copying = false;
    restarts = 0;
    stage.store(kReady, std::memory_order_release);
}

}  // namespace kestrune::lv2
