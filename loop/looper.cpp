// The looper's state: its start, its loop buffers, saving and restoring.
#include "loop/looper.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kestrune {

namespace {

// The default store: every buffer from the heap, and back to it.
class HeapSlots : public SlotStore {
public:
    // Answers null instead of throwing when the heap has no room; allocateSlots passes that null
    // on, so callers test the Slots they get.
    float* take(int32_t count) override {
        return new (std::nothrow) float[static_cast<size_t>(count)];
    }
    void giveBack(float* slots) override { delete[] slots; }
};

// One heap store with static storage, shared by every looper built with the default constructor.
HeapSlots heapSlots;

}  // namespace

Looper::Looper() : Looper(heapSlots) {}

// The store is set before initLoopState runs, because initLoopState allocates through it.
Looper::Looper(SlotStore& slotStore) : store(&slotStore) { initLoopState(); }

Looper::~Looper() = default;

void Looper::initLoopState() {
    state.recording = false;
    state.reverse = false;
    state.halfSpeed = false;
    state.recordLevel = 0.0f;
    state.position = 0;
    state.marker = 0;
    state.channels = 1;
    Slots silent = allocateSlots(kInitialLength);
    if (silent) {
        silence(silent.get(), kInitialLength);
    }
    // Installed even when null: hasLoop() then answers false and loop() an empty span.
    installLoop(std::move(silent), kInitialLength);
}

std::span<const float> Looper::loop() const {
    if (!state.loopBuffer) {
        return {};
    }
    return {state.loopBuffer.get(), static_cast<size_t>(state.loopLength)};
}

SavedLoop Looper::savedLoop() const {
    return {loop(), state.channels, state.position, state.marker, state.reverse, state.halfSpeed};
}

std::optional<std::string_view> Looper::whyRefused(const SavedLoop& saved) {
    return whyRefused(static_cast<int64_t>(saved.slots.size()), saved.channels, saved.position,
                      saved.marker);
}

std::optional<std::string_view> Looper::whyRefused(int64_t length, int32_t channels,
                                                   int32_t position, int32_t marker) {
    // The checks run in order and the first failure is the one reported, e.g. an empty loop with 3
    // channels is refused as empty.
    if (length <= 0) {
        return "the loop is empty";
    }
    if (length > kLongestLoop) {
        return "the loop is longer than any loop the looper makes";
    }
    if (channels != 1 && channels != 2) {
        return "the channel count is neither 1 nor 2";
    }
    if (position < 0 || position >= length) {
        return "the position lies outside the loop";
    }
    if (marker < 0) {
        return "the marker is negative";
    }
    return std::nullopt;
}

bool Looper::restoreLoop(const SavedLoop& saved) {
    if (whyRefused(saved)) {
        return false;
    }
    // Cannot overflow: whyRefused has capped the size at kLongestLoop.
    const auto length = static_cast<int32_t>(saved.slots.size());
    Slots slots = allocateSlots(length);
    if (!slots) {
        return false;
    }
    // The copy must finish before installLoop, because saved.slots may view the current buffer,
    // which installLoop gives back.
    std::copy(saved.slots.begin(), saved.slots.end(), slots.get());
    installLoop(std::move(slots), length);
    state.channels = saved.channels;
    state.position = saved.position;
    state.marker = saved.marker;
    state.reverse = saved.reverse;
    state.halfSpeed = saved.halfSpeed;
    return true;
}

Looper::Slots Looper::allocateSlots(int32_t count) {
    // GiveBack keeps the store, so the buffer returns to the store it came from; a null buffer is
    // never given back.
    return Slots(store->take(count), GiveBack{store});
}

void Looper::silence(float* slots, int32_t count) {
    // Multiplied as size_t, so a large count cannot overflow int32_t.
    std::memset(slots, 0, static_cast<size_t>(count) * sizeof(float));
}

void Looper::installLoop(Slots slots, int32_t length) {
    // Moving in releases the old buffer to the store through GiveBack.
    state.loopBuffer = std::move(slots);
    state.loopLength = length;
}

}  // namespace kestrune
