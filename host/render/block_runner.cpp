/*
 * Splits a block at event frames. run walks the time-ordered events once with a cursor.
 * sendEventsDueAt fills the one reused event list and dispatches it before each part. runPart
 * points the plug-in at that part of every channel.
 */
#include "host/render/block_runner.h"

#include <algorithm>
#include <limits>

#include "host/plugin/plugin.h"

namespace kestrune {

BlockRunner::BlockRunner(Plugin& hosted, size_t inputs, size_t eventCapacity)
    : plugin(hosted), partInputs(inputs),
      partOutputs(static_cast<size_t>(std::max(hosted.record().numOutputs, 0))),
      partEvents(eventCapacity) {}

void BlockRunner::reserveEvents(size_t capacity) { partEvents.reserve(capacity); }

void BlockRunner::run(std::span<const ScheduledMessage> events, int64_t blockStart,
                      float* const* inputs, float* const* outputs, uint32_t frames) {
    // Example: a 256-frame block at blockStart 1000 with events at 1000, 1100 and 1300 sends the
    // first event and runs frames 0 to 100. It then sends the second and runs frames 100 to 256,
    // and sends the third after the loop.
    size_t next = 0;
    uint32_t start = 0;
    do {
        next = sendEventsDueAt(events, next, blockStart + start);
        // The next event lies after `start`: it was not due there.
        const uint32_t end =
            next < events.size()
                ? static_cast<uint32_t>(std::min<int64_t>(events[next].frame - blockStart, frames))
                : frames;
        runPart(inputs, outputs, start, end - start);
        start = end;
    } while (start < frames);
    sendEventsDueAt(events, next, std::numeric_limits<int64_t>::max());
}

size_t BlockRunner::sendEventsDueAt(std::span<const ScheduledMessage> events, size_t next,
                                    int64_t frame) {
    partEvents.clear();
    for (; next < events.size() && events[next].frame <= frame; ++next) {
        const MidiMessage& message = events[next].message;
        partEvents.push(midiEvent(message.status(), message.data1(), message.data2()));
    }
    if (!partEvents.empty()) {
        plugin.dispatch(effProcessEvents, 0, 0, partEvents.list());
    }
    return next;
}

void BlockRunner::runPart(float* const* inputs, float* const* outputs, uint32_t start,
                          uint32_t frames) {
    // Only a zero-frame block gets here with 0, since the loop always runs once; the plug-in is
    // then not called.
    if (frames == 0) {
        return;
    }
    // The pointers are moved on by `start`, so the plug-in sees the part as a block of its own.
    for (size_t ch = 0; ch < partInputs.size(); ++ch) {
        partInputs[ch] = inputs[ch] + start;
    }
    for (size_t ch = 0; ch < partOutputs.size(); ++ch) {
        partOutputs[ch] = outputs[ch] + start;
    }
    plugin.process(partInputs.data(), partOutputs.data(), static_cast<int32_t>(frames),
                   static_cast<int32_t>(partOutputs.size()));
}

}  // namespace kestrune
