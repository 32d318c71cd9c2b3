/*
 * Drives the offline render. render checks the block size and runs a Renderer, which configures,
 * connects and starts the plug-in. It then loops: read a block of input, run it through the
 * BlockRunner with the messages due in it, and write the output. The loop ends at the input's end
 * plus the tail, and the plug-in is stopped. The end is learned from the source reporting itself
 * exhausted or from a short read, and is kept in inputEnd. nextMessage only moves forward over the
 * time-ordered messages.
 */
#include "host/render/render_loop.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <span>

#include "host/audio/memory_audio.h"
#include "host/common/flush_denormals.h"
#include "host/common/host_error.h"
#include "host/plugin/plugin.h"
#include "host/render/block_runner.h"
#include "host/render/input_feed.h"

namespace kestrune {

namespace {

// Per-channel buffers of one block and the pointer array a plug-in takes.
class BlockBuffers {
public:
    // Each channel is sized to a full block once and never resized, so the stored pointers stay
    // valid.
    BlockBuffers(size_t channels, int32_t blockSize)
        : samples(channels, std::vector<float>(static_cast<size_t>(blockSize))) {
        for (auto& channel : samples) {
            pointers.push_back(channel.data());
        }
    }

    float** data() { return pointers.data(); }
    std::vector<float>& channel(size_t index) { return samples[index]; }
    size_t channelCount() const { return samples.size(); }

private:
    std::vector<std::vector<float>> samples;
    std::vector<float*> pointers;
};

class Renderer {
public:
    Renderer(Plugin& hosted, AudioSource& source, AudioSink& sink,
             const std::vector<ScheduledMessage>& list, const RenderSettings& renderSettings)
        : plugin(hosted), input(source), output(sink), messages(list), settings(renderSettings),
          inputs(inputCount(hosted, source), renderSettings.blockSize),
          outputs(static_cast<size_t>(hosted.record().numOutputs), renderSettings.blockSize),
          runner(hosted, inputs.channelCount(), 0) {}

    size_t run(const ProgressReport& progress) {
        // The plug-in runs as on a host's audio thread; the thread gets its own mode back after.
        const FlushDenormals flushing;
        plugin.configure(static_cast<float>(input.sampleRate()), settings.blockSize);
        plugin.connectInputs(static_cast<int32_t>(input.channelCount()));
        plugin.start();
        // Progress is measured against the declared length, with a negative one taken as 0, plus
        // the tail. It is capped at 1, since the input may run longer than declared.
        const double expectedFrames =
            static_cast<double>(std::max<int64_t>(input.declaredFrames(), 0) + settings.tailFrames);
        for (int64_t frame = 0;;) {
            if (!inputEnd && input.exhausted()) {
                inputEnd = frame;
            }
            // Before the end is known there is no last frame; after it, the tail extends it. An
            // input ending at 1000 with a tail of 300 renders up to frame 1300.
            const int64_t last =
                inputEnd ? *inputEnd + settings.tailFrames : std::numeric_limits<int64_t>::max();
            if (frame >= last) {
                break;
            }
            const int32_t frames = fillInputs(
                frame, static_cast<int32_t>(std::min<int64_t>(settings.blockSize, last - frame)));
            runBlock(frame, frames);
            frame += frames;
            if (progress) {
                progress(std::min(1.0, static_cast<double>(frame) / expectedFrames));
            }
        }
        plugin.stop();
        // Messages at or after the last rendered frame were never given to a block; these are
        // counted.
        return messages.size() - nextMessage;
    }

private:
    static size_t inputCount(const Plugin& plugin, const AudioSource& source) {
        return pluginInputsFed(plugin.record().numInputs, source.channelCount());
    }

    // Reads the input from `frame` on, silence after its end, into a block of at most `wanted`
    // frames. Answers the block's length: shorter only where the render ends.
    int32_t fillInputs(int64_t frame, int32_t wanted) {
        const size_t sourceChannels = input.channelCount();
        int32_t read = 0;
        if (!inputEnd) {
            read = static_cast<int32_t>(input.read(inputs.data(), wanted));
            // A short read marks the end: reading 300 of 512 at frame 4096 puts it at 4396.
            if (read < wanted) {
                inputEnd = frame + read;
            }
        }
        const auto frames = static_cast<int32_t>(
            inputEnd ? std::min<int64_t>(wanted, *inputEnd + settings.tailFrames - frame) : wanted);
        for (size_t ch = 0; ch < inputs.channelCount(); ++ch) {
            // The source's channels were read into the first inputs, silence past the input's end.
            std::vector<float>& block = inputs.channel(ch);
            const std::optional<size_t> feeding = sourceChannelFeeding(ch, sourceChannels);
            // An input fed by its own source channel keeps what was read and is zeroed from there
            // on.
            if (feeding == ch) {
                std::fill(block.begin() + read, block.begin() + frames, 0.0f);
            } else if (feeding) {
                // Copies channel 0 of a mono source, which is already padded with silence because
                // channel 0 is handled first.
                std::copy_n(inputs.channel(*feeding).begin(), frames, block.begin());
            } else {
                std::fill_n(block.begin(), frames, 0.0f);
            }
        }
        return frames;
    }

    // Runs the block from `start` with the messages due in it, and writes what came out.
    void runBlock(int64_t start, int32_t frames) {
        const size_t first = nextMessage;
        // Messages due before the block's end are taken. Ones before frame 0 land in the first
        // block and act at its first frame.
        while (nextMessage < messages.size() && messages[nextMessage].frame < start + frames) {
            ++nextMessage;
        }
        const auto due = std::span(messages).subspan(first, nextMessage - first);
        runner.reserveEvents(due.size());
        // The outputs are zeroed so the plug-in starts each block from silence.
        for (size_t ch = 0; ch < outputs.channelCount(); ++ch) {
            std::fill_n(outputs.channel(ch).begin(), frames, 0.0f);
        }
        runner.run(due, start, inputs.data(), outputs.data(), static_cast<uint32_t>(frames));
        output.write(outputs.data(), frames);
    }

    Plugin& plugin;
    AudioSource& input;
    AudioSink& output;
    // These are references. render builds and runs the Renderer in one expression, so the list and
    // the settings outlive it.
    const std::vector<ScheduledMessage>& messages;
    const RenderSettings& settings;
    BlockBuffers inputs;
    BlockBuffers outputs;
    BlockRunner runner;
    std::optional<int64_t> inputEnd;  // the frame after the input's last, once it is known
    size_t nextMessage = 0;
};

}  // namespace

size_t render(Plugin& plugin, AudioSource& input, AudioSink& output,
              const std::vector<ScheduledMessage>& messages, const RenderSettings& settings,
              const ProgressReport& progress) {
    // With a block size of 0, every block would be empty and the loop would never advance.
    if (settings.blockSize < 1) {
        throw HostError("the block size must be 1 or more");
    }
    return Renderer(plugin, input, output, messages, settings).run(progress);
}

RenderResult render(Plugin& plugin, const AudioBuffer& input,
                    const std::vector<ScheduledMessage>& messages, const RenderSettings& settings,
                    const ProgressReport& progress) {
    MemorySource source(input);
    // The sink takes the input's rate and one channel per plug-in output.
    MemorySink sink(input.sampleRate, static_cast<size_t>(plugin.record().numOutputs));
    RenderResult result;
    result.messagesAfterEnd = render(plugin, source, sink, messages, settings, progress);
    result.output = std::move(sink.audio());
    return result;
}

}  // namespace kestrune
