// What a key or an OSC message asks of the plug-in, and the queue that carries it to the audio
// thread: one queue per producer thread (the key reader, the OSC server), each drained by the JACK
// callback at the start of its next block.
//
// A single-producer, single-consumer ring of fixed size: the producer writes a slot, then
// publishes it by storing the tail with release; the consumer reads the tail with acquire, takes
// the slots up to it and frees them by storing the head with release. Neither side ever waits: a
// full queue refuses the command (the producer says so), an empty one yields nothing.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace kestrune {

// A note-on or a controller on channel 1, a parameter set to a value (0 to 1), or a parameter
// stepped from where it is by `value`.
struct LiveCommand {
    enum class Kind : uint8_t { note, controller, parameterSet, parameterStep };
    Kind kind = Kind::note;
    uint8_t number = 0;  // the note or the controller
    int32_t index = 0;   // the parameter; a controller's value
    float value = 0.0f;
};

class CommandQueue {
public:
    static constexpr size_t kCapacity = 256;  // more than a player can send in one block

    // Producer thread only. False when the queue is full.
    bool push(const LiveCommand& command) {
        const size_t tail = end.load(std::memory_order_relaxed);
        if (tail - begin.load(std::memory_order_acquire) == kCapacity) {
            return false;
        }
        slots[tail % kCapacity] = command;
        end.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer thread only.
    std::optional<LiveCommand> pop() {
        const size_t head = begin.load(std::memory_order_relaxed);
        if (head == end.load(std::memory_order_acquire)) {
            return std::nullopt;
        }
        const LiveCommand command = slots[head % kCapacity];
        begin.store(head + 1, std::memory_order_release);
        return command;
    }

private:
    std::array<LiveCommand, kCapacity> slots{};
    // Counters that only grow (wrapping after 2^64 pushes); each on its own cache line, so that
    // the two threads do not share one.
    alignas(64) std::atomic<size_t> begin{0};
    alignas(64) std::atomic<size_t> end{0};
};

}  // namespace kestrune
