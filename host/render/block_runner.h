// Runs one block of audio through a plug-in with the MIDI events that fall in it. The block is
// split at each event's frame and the events due there are sent just before the part that starts
// with them, so that every event acts at its exact frame whatever the block size. The render loop
// and the live processor run their blocks through it; it is the one place that splits blocks.
//
// Only the constructor and `reserveEvents` allocate: `run` allocates nothing, takes no lock and
// does no I/O, so the live host calls it on the audio thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "frame/vst_event_list.h"
#include "host/midi/midi_message.h"

namespace kestrune {

class Plugin;

class BlockRunner {
public:
    // `inputs` arrays go to the plug-in with every block; it gets one output array per output.
    BlockRunner(Plugin& plugin, size_t inputs, size_t eventCapacity);
    BlockRunner(const BlockRunner&) = delete;
    BlockRunner& operator=(const BlockRunner&) = delete;

    // Not real-time: room for `capacity` events in one block.
    void reserveEvents(size_t capacity);

    // Runs `frames` frames of `inputs` into `outputs`. `events` are in frame order, their frames
    // counted from where `blockStart` is frame 0 of this block; no more of them than the capacity.
    // Events before the block act at its first frame; events at or past its end are sent after
    // its last part, so that none is lost.
    void run(std::span<const ScheduledMessage> events, int64_t blockStart, float* const* inputs,
             float* const* outputs, uint32_t frames);

    size_t outputCount() const { return partOutputs.size(); }

private:
    // Sends events[next...] due at or before `frame`; answers the index of the first not sent.
    size_t sendEventsDueAt(std::span<const ScheduledMessage> events, size_t next, int64_t frame);
    void runPart(float* const* inputs, float* const* outputs, uint32_t start, uint32_t frames);

    Plugin& plugin;
    std::vector<float*> partInputs;
    std::vector<float*> partOutputs;
    VstEventList partEvents;
};

}  // namespace kestrune
