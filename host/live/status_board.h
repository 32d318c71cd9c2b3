// What the JACK callback tells the status line and the OSC status query: meters, the last
// command, the parameters and the recording state as the host knows it from the commands it
// passed on. The callback writes each value with a single atomic store (never a lock, never a
// wait); readers take each value on its own, which is all a display needs.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "loop/command_table.h"

namespace kestrune {

// A command the callback passed to the plug-in (`which`: its place in the table of loop commands,
// or the parameter's index), as the status shows it.
struct StatusEvent {
    enum class Kind : uint8_t { none, command, parameter, sustainDown, sustainUp, loopLength };
    Kind kind = Kind::none;
    uint8_t which = 0;  // the command's place in the table, or the parameter's index
};

// What a short MIDI message does, for the status: a loop command's note-on, the sustain pedal, a
// new loop length, or nothing worth showing.
inline StatusEvent statusEventOf(const uint8_t* bytes, size_t size) {
    constexpr uint8_t kNoteOn = 0x90;
    constexpr uint8_t kControlChange = 0xB0;
    if (size < 3) {
        return {};
    }
    const auto type = static_cast<uint8_t>(bytes[0] & 0xF0);
    if (type == kNoteOn && bytes[2] > 0) {
        for (size_t i = 0; i < kLoopCommands.size(); ++i) {
            if (kLoopCommands[i].note == bytes[1]) {
                return {StatusEvent::Kind::command, static_cast<uint8_t>(i)};
            }
        }
    } else if (type == kControlChange && bytes[1] == looper_midi::kSustainController) {
        return {bytes[2] > 64 ? StatusEvent::Kind::sustainDown : StatusEvent::Kind::sustainUp, 0};
    } else if (type == kControlChange && bytes[1] == looper_midi::kLoopLengthController) {
        return {StatusEvent::Kind::loopLength, bytes[2]};
    }
    return {};
}

class StatusBoard {
public:
    static constexpr size_t kParameters = 3;  // the first three a plug-in has

    // --- The audio thread ---
    void addFrames(uint32_t frames) {
        framesPlayed.store(framesPlayed.load(std::memory_order_relaxed) + frames,
                           std::memory_order_relaxed);
    }
    // Peaks only grow until a reader takes them; a block's peak that races with the taking may
    // show once more, which a meter does not mind.
    void notePeaks(float input, float output) {
        raise(inputPeak, input);
        raise(outputPeak, output);
    }
    void noteEvent(StatusEvent event) {
        lastEvent.store(pack(event, framesPlayed.load(std::memory_order_relaxed)),
                        std::memory_order_relaxed);
        if (event.kind == StatusEvent::Kind::command &&
            kLoopCommands[event.which].note == looper_midi::kRecordNote) {
            recording.store(!recording.load(std::memory_order_relaxed), std::memory_order_relaxed);
        } else if (event.kind == StatusEvent::Kind::sustainDown) {
            recording.store(true, std::memory_order_relaxed);
        } else if (event.kind == StatusEvent::Kind::sustainUp) {
            recording.store(false, std::memory_order_relaxed);
        }
    }
    // Asks for the line the calls above write, without waiting for it.
    [[gnu::always_inline]] void prefetch() const { __builtin_prefetch(&framesPlayed, 1, 3); }
    void noteParameter(size_t index, float value) {
        if (index < kParameters) {
            parameters[index].store(value, std::memory_order_relaxed);
        }
    }

    // --- Any other thread ---
    uint64_t frames() const { return framesPlayed.load(std::memory_order_relaxed); }
    float takeInputPeak() { return inputPeak.exchange(0.0f, std::memory_order_relaxed); }
    float takeOutputPeak() { return outputPeak.exchange(0.0f, std::memory_order_relaxed); }
    bool isRecording() const { return recording.load(std::memory_order_relaxed); }
    float parameter(size_t index) const {
        return parameters[index].load(std::memory_order_relaxed);
    }
    // The last event and the frame at which it acted.
    StatusEvent lastEventKind() const { return unpackEvent(lastEvent.load()); }
    uint64_t lastEventFrame() const { return lastEvent.load() & kFrameMask; }

private:
    static constexpr uint64_t kFrameMask = (uint64_t{1} << 48) - 1;

    static void raise(std::atomic<float>& peak, float value) {
        if (value > peak.load(std::memory_order_relaxed)) {
            peak.store(value, std::memory_order_relaxed);
        }
    }
    // One word, so that the event and its frame are always read together.
    static uint64_t pack(StatusEvent event, uint64_t frame) {
        return uint64_t{static_cast<uint8_t>(event.kind)} << 56 | uint64_t{event.which} << 48 |
               (frame & kFrameMask);
    }
    static StatusEvent unpackEvent(uint64_t word) {
        return {static_cast<StatusEvent::Kind>(word >> 56), static_cast<uint8_t>(word >> 48)};
    }

    // What the audio thread touches every block, on one cache line: a line more would cost it a
    // miss more in a block that finds the board out of the caches. (The reader's taking the
    // peaks ten times a second takes the line away as often; a miss per block costs more.)
    alignas(64) std::atomic<uint64_t> framesPlayed{0};
    std::atomic<float> inputPeak{0.0f};
    std::atomic<float> outputPeak{0.0f};
    std::atomic<uint64_t> lastEvent{0};
    std::atomic<bool> recording{false};
    std::array<std::atomic<float>, kParameters> parameters{};
};

}  // namespace kestrune
