// The offline render loop: streams the input through a plug-in block by block, each block with
// the MIDI messages due in it, which the block runner sends at their exact frames.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/audio/audio_buffer.h"
#include "host/audio/audio_stream.h"
#include "host/midi/midi_message.h"

namespace kestrune {

class Plugin;

struct RenderSettings {
    int32_t blockSize = 512;
    int64_t tailFrames = 0;  // silence rendered after the input ends
};

struct RenderResult {
    AudioBuffer output;
    size_t messagesAfterEnd = 0;  // messages due after the last frame, not sent
};

using ProgressReport = std::function<void(double fractionDone)>;

// Streams `input` through the plug-in, which has outputs (the set-up checks), into `output`, which
// takes the plug-in's output count. `messages` in frame order. Answers the number of messages due
// after the last frame, not sent. A block size under 1 is refused.
size_t render(Plugin& plugin, AudioSource& input, AudioSink& output,
              const std::vector<ScheduledMessage>& messages, const RenderSettings& settings,
              const ProgressReport& progress = {});

// The same in memory. The output has the input's rate and the plug-in's output count.
RenderResult render(Plugin& plugin, const AudioBuffer& input,
                    const std::vector<ScheduledMessage>& messages, const RenderSettings& settings,
                    const ProgressReport& progress = {});

}  // namespace kestrune
