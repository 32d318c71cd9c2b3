// The MIDI commands: note-ons and two controllers that reshape and steer the loop.
//
// A command that reshapes the loop builds the new buffer in one pass over the old one and then
// installs it; the old buffer is released as the new one takes its place. When the new buffer
// cannot be had, the command leaves the loop state exactly as it was and the old loop plays on.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "loop/looper.h"
#include "loop/looper_midi.h"

namespace kestrune {

using namespace looper_midi;

namespace {

constexpr uint8_t kSustainThreshold = 64;

// Bytes of 128..255 are no MIDI data: a status byte has its top bit set, a data byte never.
constexpr bool isDataByte(uint8_t byte) { return byte < 0x80; }

// Whether Double and Mirror keep the loop within the size limit.
bool fitsTwice(int32_t length, int32_t channels) {
    return int64_t{length} * 2 <= int64_t{channels} * Looper::kSizeLimitPerChannel;
}

size_t bytesOf(int32_t slots) { return static_cast<size_t>(slots) * sizeof(float); }

// A stored index doubled; it saturates rather than overflow (a marker outside the loop can keep
// growing with stretches that have no halving to match).
int32_t doubledIndex(int32_t index) {
    const int64_t doubled = int64_t{index} * 2;
    return static_cast<int32_t>(std::clamp<int64_t>(doubled, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Every slot twice: old slot i fills new slots 2i and 2i+1.
void stretchSlots(const float* __restrict old, int32_t length, float* __restrict stretched) {
    for (int32_t i = 0; i < length; ++i) {
        stretched[2 * i] = old[i];
        stretched[2 * i + 1] = old[i];
    }
}

// Every frame twice. A last slot without a partner fills both of the last two new slots.
void stretchFrames(const float* __restrict old, int32_t length, float* __restrict stretched) {
    const int32_t frames = length / 2;
    for (int32_t k = 0; k < frames; ++k) {
        float* const pair = stretched + 4 * k;
        std::memcpy(pair, old + 2 * k, 2 * sizeof(float));
        std::memcpy(pair + 2, old + 2 * k, 2 * sizeof(float));
    }
    if (length % 2 != 0) {
        stretched[2 * length - 2] = old[length - 1];
        stretched[2 * length - 1] = old[length - 1];
    }
}

// Every other slot, from slot 0.
void halveSlots(const float* __restrict old, int32_t half, float* __restrict halved) {
    for (int32_t i = 0; i < half; ++i) {
        halved[i] = old[2 * i];
    }
}

// Every other frame, from frame 0. An odd new length ends with the channel-0 slot of the frame
// that would come next.
void halveFrames(const float* __restrict old, int32_t half, float* __restrict halved) {
    const int32_t frames = half / 2;
    for (int32_t k = 0; k < frames; ++k) {
        std::memcpy(halved + 2 * k, old + 4 * k, 2 * sizeof(float));
    }
    if (half % 2 != 0) {
        halved[half - 1] = old[2 * half - 2];
    }
}

// The second half added onto the first, slot by slot.
void foldSlots(const float* __restrict old, int32_t half, float* __restrict folded) {
    for (int32_t i = 0; i < half; ++i) {
        folded[i] = old[half + i] + old[i];
    }
}

// The loop twice over.
void doubleSlots(const float* __restrict old, int32_t length, float* __restrict doubled) {
    std::memcpy(doubled, old, bytesOf(length));
    std::memcpy(doubled + length, old, bytesOf(length));
}

// The loop followed by its reverse.
void mirrorSlots(const float* __restrict old, int32_t length, float* __restrict mirrored) {
    std::memcpy(mirrored, old, bytesOf(length));
    std::reverse_copy(old, old + length, mirrored + length);
}

// Each slot plus the slot at the mirrored index. Both ends of a pair get the same sum, so the
// result reads the same forwards and backwards bit for bit.
void addReversedSlots(const float* __restrict old, int32_t length, float* __restrict summed) {
    for (int32_t i = 0, j = length - 1; i <= j; ++i, --j) {
        const float sum = old[j] + old[i];
        summed[i] = sum;
        summed[j] = sum;
    }
}

}  // namespace

void Looper::processMidiMessage(uint8_t status, uint8_t data1, uint8_t data2) {
    if (!state.loopBuffer) {
        return;
    }
    const auto kind = static_cast<uint8_t>(status & 0xF0);  // on any channel
    if (kind == kNoteOn && data2 > 0 && isDataByte(data2)) {
        runNoteCommand(data1);
    } else if (kind == kControlChange && data1 == kSustainController) {
        sustain(data2);
    } else if (kind == kControlChange && data1 == kLoopLengthController && isDataByte(data2)) {
        changeLoopLength(data2);
    }
}

void Looper::runNoteCommand(uint8_t note) {
    switch (note) {
    case kClearNote: clearLoop(); break;
    case kReverseNote: toggleReverse(); break;
    case kHalfSpeedNote: toggleHalfSpeed(); break;
    case kRecordNote: toggleRecording(); break;
    case kRecallMarkerNote: recallMarker(); break;
    case kSetMarkerNote: setMarker(); break;
    case kFoldNote: foldLoop(); break;
    case kDoubleNote: doubleLoop(); break;
    case kMirrorNote: mirrorLoop(); break;
    case kAddReverseNote: addReverse(); break;
    default: break;
    }
}

void Looper::clearLoop() {
    silence(state.loopBuffer.get(), state.loopLength);
    state.reverse = false;
    state.halfSpeed = false;
}

void Looper::toggleReverse() { state.reverse = !state.reverse; }

void Looper::toggleRecording() { state.recording = !state.recording; }

void Looper::toggleHalfSpeed() {
    const bool reshaped = state.halfSpeed ? halveLoop() : stretchLoop();
    if (reshaped) {
        state.halfSpeed = !state.halfSpeed;
    }
}

// Builds a loop of `length` slots, `fill` writing every one of them from the current loop, and
// installs it in place of the current one. False, with nothing changed, when the buffer cannot be
// had.
template <typename Fill>
bool Looper::reshapeLoop(int32_t length, Fill fill) {
    Slots reshaped = allocateSlots(length);
    if (!reshaped) {
        return false;
    }
    fill(state.loopBuffer.get(), reshaped.get());
    installLoop(std::move(reshaped), length);
    return true;
}

bool Looper::stretchLoop() {
    const int32_t length = state.loopLength;
    if (int64_t{length} * 2 > int64_t{state.channels} * kStretchLimitPerChannel) {
        return false;
    }
    const auto stretch = state.channels == 2 ? stretchFrames : stretchSlots;
    if (!reshapeLoop(2 * length,
                     [=](const float* old, float* slots) { stretch(old, length, slots); })) {
        return false;
    }
    state.position *= 2;
    state.marker = doubledIndex(state.marker);
    return true;
}

// A loop of one slot cannot be halved. With an odd length the halved position may land one past
// the new end; it goes to the last slot.
bool Looper::halveLoop() {
    if (state.loopLength < 2) {
        return false;
    }
    const int32_t half = state.loopLength / 2;
    const auto halve = state.channels == 2 ? halveFrames : halveSlots;
    if (!reshapeLoop(half, [=](const float* old, float* slots) { halve(old, half, slots); })) {
        return false;
    }
    state.position = std::min(state.position / 2, half - 1);
    state.marker /= 2;
    return true;
}

// The marker may lie outside the loop after Fold or Half speed; it then recalls the last slot.
void Looper::recallMarker() { state.position = std::clamp(state.marker, 0, state.loopLength - 1); }

void Looper::setMarker() { state.marker = state.position; }

// The second half added onto the first; with an odd length the last slot is dropped, and a loop
// of one slot stays as it is.
void Looper::foldLoop() {
    if (state.loopLength < 2) {
        return;
    }
    const int32_t half = state.loopLength / 2;
    const bool folded =
        reshapeLoop(half, [=](const float* old, float* slots) { foldSlots(old, half, slots); });
    if (folded && state.position >= half) {
        state.position = std::min(state.position / 2, half - 1);
    }
}

// Double and Mirror: the loop and a second half made from it, within the size limit.
void Looper::growTwice(void (*fill)(const float* old, int32_t length, float* grown)) {
    const int32_t length = state.loopLength;
    if (fitsTwice(length, state.channels)) {
        reshapeLoop(2 * length, [=](const float* old, float* slots) { fill(old, length, slots); });
    }
}

void Looper::doubleLoop() { growTwice(doubleSlots); }

void Looper::mirrorLoop() { growTwice(mirrorSlots); }

void Looper::addReverse() {
    const int32_t length = state.loopLength;
    reshapeLoop(length,
                [=](const float* old, float* slots) { addReversedSlots(old, length, slots); });
}

// A value that is no MIDI data counts as the pedal up.
void Looper::sustain(uint8_t value) {
    state.recording = isDataByte(value) && value > kSustainThreshold;
}

// The new loop is silent: nothing of the old one is kept.
void Looper::changeLoopLength(uint8_t value) {
    const int32_t seconds = loop_length::secondsOfValue(value);
    const int32_t length = state.channels * seconds * kSlotsPerSecond;
    const bool silenced =
        reshapeLoop(length, [=](const float*, float* slots) { silence(slots, length); });
    if (!silenced) {
        return;
    }
    state.reverse = false;
    state.halfSpeed = false;
    state.position = 0;
    state.marker = 0;
}

}  // namespace kestrune
