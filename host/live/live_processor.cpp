/*
 * Collects short MIDI messages for the coming block in a fixed queue, copies the server's input
 * buffers into owned buffers and hands both to the block runner. The constructor sizes every
 * vector except the input copies, which `prepare` sizes to the largest block. After that,
 * `queueMidi` fills the queue and `process` drains it. Each call to `process` runs one block and
 * empties the queue for the next.
 */
#include "host/live/live_processor.h"

#include <algorithm>
#include <optional>

#include "host/plugin/plugin.h"
#include "host/render/input_feed.h"

namespace kestrune {

namespace {

// A short message is 1 to 3 bytes with a status byte first, other than a system exclusive start or
// end: {0x90, 60, 100} passes, while {0xF0, ...} and {60, 100} fail.
bool isShortMessage(const uint8_t* bytes, size_t size) {
    constexpr uint8_t kSystemExclusive = 0xF0;
    constexpr uint8_t kEndOfExclusive = 0xF7;
    return size >= 1 && size <= 3 && bytes[0] >= 0x80 && bytes[0] != kSystemExclusive &&
           bytes[0] != kEndOfExclusive;
}

}  // namespace

LiveProcessor::LiveProcessor(Plugin& plugin, size_t ports, size_t eventCapacity)
    : inputPorts(ports), inputCopies(pluginInputsFed(plugin.record().numInputs, ports)),
      copyPointers(inputCopies.size()), queue(eventCapacity),
      runner(plugin, inputCopies.size(), eventCapacity) {}

void LiveProcessor::prepare(uint32_t maxFrames) {
    for (size_t ch = 0; ch < inputCopies.size(); ++ch) {
        inputCopies[ch].assign(maxFrames, 0.0f);
        copyPointers[ch] = inputCopies[ch].data();
    }
}

bool LiveProcessor::queueMidi(uint32_t frame, const uint8_t* bytes, size_t size) {
    if (queued == queue.size() || !isShortMessage(bytes, size)) {
        return false;
    }
    ScheduledMessage& event = queue[queued];
    // Frames never go backwards, even if a sender's do.
    event.frame = queued > 0 ? std::max<int64_t>(frame, queue[queued - 1].frame) : frame;
    // Starting from a fresh message makes the bytes past `size` those of an empty message rather
    // than a previous event's.
    event.message = MidiMessage{};
    std::copy_n(bytes, size, event.message.bytes.begin());
    ++queued;
    return true;
}

void LiveProcessor::process(const float* const* inputs, float* const* outputs, uint32_t frames) {
    // The room is the length `prepare` gave the copies, or the whole block when the plug-in has no
    // inputs. With 256 prepared and 512 frames, 256 run and outputs 256 to 511 are zeroed.
    const auto room = static_cast<uint32_t>(inputCopies.empty() ? frames : inputCopies[0].size());
    const uint32_t runnable = std::min(frames, room);
    copyInputs(inputs, runnable);
    runner.run(std::span(queue.data(), queued), 0, copyPointers.data(), outputs, runnable);
    for (size_t ch = 0; ch < outputCount(); ++ch) {
        std::fill(outputs[ch] + runnable, outputs[ch] + frames, 0.0f);
    }
    queued = 0;
}

void LiveProcessor::copyInputs(const float* const* inputs, uint32_t frames) {
    for (size_t ch = 0; ch < inputCopies.size(); ++ch) {
        float* copy = inputCopies[ch].data();
        // Input channels that no port feeds are filled with silence.
        if (const std::optional<size_t> feeding = sourceChannelFeeding(ch, inputPorts)) {
            std::copy_n(inputs[*feeding], frames, copy);
        } else {
            std::fill_n(copy, frames, 0.0f);
        }
    }
}

}  // namespace kestrune
