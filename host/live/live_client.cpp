#include "host/live/live_client.h"

#include <jack/midiport.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include "host/common/flush_denormals.h"
#include "host/common/host_error.h"
#include "host/plugin/plugin.h"
#include "loop/command_table.h"
#include "loop/peak_magnitude.h"

namespace kestrune {

namespace {

std::string numbered(const char* prefix, size_t index) {
    return prefix + std::to_string(index + 1);
}

std::string shortName(jack_port_t* port) { return jack_port_short_name(port); }

// Adds to a counter that only the calling thread writes: a load and a store, which cost less than
// the locked read-modify-write of fetch_add.
void addOwn(std::atomic<uint64_t>& counter, uint64_t amount) {
    counter.store(counter.load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
}

// The loudest sample of the buffers.
template <typename Sample>
float peakOf(const std::vector<Sample*>& buffers, jack_nframes_t frames) {
    float peak = 0.0f;
    for (const Sample* buffer : buffers) {
        peak = std::max(peak, peakMagnitude(buffer, static_cast<int32_t>(frames)));
    }
    return peak;
}

}  // namespace

LiveClient::LiveClient(Plugin& hosted, const std::string& name, bool stereoIn)
    : plugin(hosted), client(name), processor(hosted, stereoIn ? 2 : 1) {
    registerPorts(stereoIn);
    setCallbacks();
}

LiveClient::~LiveClient() { client.deactivate(); }

void LiveClient::registerPorts(bool stereoIn) {
    for (size_t i = 0; i < (stereoIn ? 2u : 1u); ++i) {
        inputPorts.push_back(
            client.registerPort(numbered("in_", i), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput));
    }
    for (size_t i = 0; i < processor.outputCount(); ++i) {
        outputPorts.push_back(
            client.registerPort(numbered("out_", i), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput));
    }
    midiPort = client.registerPort("midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput);
    inputBuffers.assign(inputPorts.size(), nullptr);
    outputBuffers.assign(outputPorts.size(), nullptr);
}

void LiveClient::setCallbacks() {
    jack_client_t* handle = client.handle();
    if (jack_set_thread_init_callback(handle, processThreadStarts, this) != 0 ||
        jack_set_process_callback(handle, processEntry, this) != 0 ||
        jack_set_buffer_size_callback(handle, bufferSizeEntry, this) != 0 ||
        jack_set_xrun_callback(handle, xrunEntry, this) != 0) {
        throw HostError("the JACK server refused the client's callbacks");
    }
    jack_on_info_shutdown(handle, shutdownEntry, this);
}

void LiveClient::start() {
    plugin.connectInputs(static_cast<int32_t>(inputPorts.size()));
    reconfigure(client.sampleRate(), client.bufferSize());
    // JACK 2 calls this at once with the current rate, which is the one just applied.
    if (jack_set_sample_rate_callback(client.handle(), sampleRateEntry, this) != 0) {
        throw HostError("the JACK server refused the client's callbacks");
    }
    client.activate();
}

PhysicalConnections LiveClient::connectPhysicalPorts() {
    PhysicalConnections connections;
    const auto link = [&](const std::string& source, const std::string& destination) {
        if (client.connect(source, destination)) {
            connections.made.push_back(source + " -> " + destination);
        } else {
            connections.missing.push_back("the server refused " + source + " -> " + destination);
        }
    };
    const std::string self = name() + ":";
    const auto capture = client.physicalPorts(JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    for (size_t i = 0; i < std::min(capture.size(), inputPorts.size()); ++i) {
        link(capture[i], self + shortName(inputPorts[i]));
    }
    const auto playback = client.physicalPorts(JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput);
    for (size_t i = 0; i < std::min(playback.size(), outputPorts.size()); ++i) {
        link(self + shortName(outputPorts[i]), playback[i]);
    }
    // A single output sounds on both sides of a stereo system.
    if (outputPorts.size() == 1 && playback.size() >= 2) {
        link(self + shortName(outputPorts[0]), playback[1]);
    }
    const auto midi = client.physicalPorts(JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput);
    for (const std::string& device : midi) {
        link(device, self + shortName(midiPort));
    }
    if (capture.empty()) {
        connections.missing.push_back("no physical capture ports");
    }
    if (playback.empty()) {
        connections.missing.push_back("no physical playback ports");
    }
    if (midi.empty()) {
        connections.missing.push_back("no physical MIDI ports (a MIDI bridge such as a2jmidid "
                                      "shows ALSA devices to JACK)");
    }
    return connections;
}

std::vector<std::string> LiveClient::portNames() const {
    std::vector<std::string> names;
    for (const auto* ports : {&inputPorts, &outputPorts}) {
        for (jack_port_t* port : *ports) {
            names.push_back(shortName(port));
        }
    }
    names.push_back(shortName(midiPort));
    return names;
}

// The process thread is JACK's and runs only the plug-in's block: it flushes subnormals, as a
// host's audio thread does, for as long as it lives.
void LiveClient::processThreadStarts(void*) { flushDenormalsOnThisThread(); }

int LiveClient::processEntry(jack_nframes_t frames, void* self) {
    static_cast<LiveClient*>(self)->process(frames);
    return 0;
}

int LiveClient::sampleRateEntry(jack_nframes_t rate, void* self) {
    auto& live = *static_cast<LiveClient*>(self);
    live.reconfigure(rate, live.counts.bufferSize.load());
    return 0;
}

int LiveClient::bufferSizeEntry(jack_nframes_t frames, void* self) {
    auto& live = *static_cast<LiveClient*>(self);
    live.reconfigure(live.counts.sampleRate.load(), frames);
    return 0;
}

int LiveClient::xrunEntry(void* self) {
    static_cast<LiveClient*>(self)->counts.xruns.fetch_add(1);
    return 0;
}

void LiveClient::shutdownEntry(jack_status_t, const char*, void* self) {
    static_cast<LiveClient*>(self)->counts.serverGone.store(true);
}

// What `publish` reads at the block's end was, as a rule, last touched a period ago and has left
// the caches since: asked for now, it comes in while the plug-in runs, instead of one miss after
// another at the end. (The outputs are the plug-in's own, fresh.) Always inlined: as a call of its
// own, which has no effect the compiler can see, g++ drops it.
[[gnu::always_inline]] inline void LiveClient::prefetchForPublishing(jack_nframes_t frames) const {
    if (extras.status != nullptr) {
        extras.status->prefetch();
        for (const float* input : inputBuffers) {
            for (size_t i = 0; i < frames; i += 64 / sizeof(float)) {
                __builtin_prefetch(input + i, 0, 3);
            }
        }
    }
    if (extras.recorder != nullptr) {
        extras.recorder->prefetch();
    }
}

void LiveClient::process(jack_nframes_t frames) {
    const auto began = std::chrono::steady_clock::now();
    noteMissedCycles(frames);
    for (size_t i = 0; i < outputPorts.size(); ++i) {
        outputBuffers[i] = static_cast<float*>(jack_port_get_buffer(outputPorts[i], frames));
    }
    for (size_t i = 0; i < inputPorts.size(); ++i) {
        inputBuffers[i] = static_cast<const float*>(jack_port_get_buffer(inputPorts[i], frames));
    }
    prefetchForPublishing(frames);
    if (!gate.enter()) {
        silenceOutputs(frames);
        addOwn(counts.skippedBlocks, 1);
        publish(frames);
        return;
    }
    // Commands from keys and OSC act at the block's first frame, before the port's events.
    takeCommands();
    queueMidi(frames);
    processor.process(inputBuffers.data(), outputBuffers.data(), frames);
    gate.leave();
    publish(frames);
    const auto took = std::chrono::steady_clock::now() - began;
    noteTime(static_cast<uint64_t>(std::chrono::nanoseconds(took).count()));
}

// A server under strain may run a cycle without this client (the plug-in's loop then falls
// behind the other clients): worth telling the user, who otherwise hears only a glitch.
void LiveClient::noteMissedCycles(jack_nframes_t frames) {
    const jack_nframes_t start = jack_last_frame_time(client.handle());
    // Looked at before it is cleared: a read-modify-write every block would cost more.
    if (frameTimeRestarts.load() && frameTimeRestarts.exchange(false)) {
        cycleSeen = false;
    }
    if (cycleSeen && start != nextCycleStart) {
        const jack_nframes_t gap = start - nextCycleStart;  // wraps like the frame time
        if (gap < (1u << 30)) {
            addOwn(counts.missedFrames, gap);
        }
    }
    nextCycleStart = start + frames;
    cycleSeen = true;
}

void LiveClient::takeCommands() {
    for (CommandQueue* queue : extras.queues) {
        while (const auto command = queue->pop()) {
            runCommand(*command);
        }
    }
}

void LiveClient::runCommand(const LiveCommand& command) {
    const int32_t parameters = plugin.record().numParams;
    switch (command.kind) {
    case LiveCommand::Kind::note:
    case LiveCommand::Kind::controller: {
        const bool note = command.kind == LiveCommand::Kind::note;
        const std::array<uint8_t, 3> bytes{
            static_cast<uint8_t>(note ? 0x90 : 0xB0), command.number,
            static_cast<uint8_t>(note ? kCommandVelocity : command.index & 0x7F)};
        if (processor.queueMidi(0, bytes.data(), bytes.size())) {
            noteEvent(bytes.data(), bytes.size());
        } else {
            addOwn(counts.droppedEvents, 1);
        }
        break;
    }
    case LiveCommand::Kind::parameterSet:
    case LiveCommand::Kind::parameterStep: {
        if (command.index < 0 || command.index >= parameters) {
            break;
        }
        const float from = command.kind == LiveCommand::Kind::parameterStep
                               ? plugin.parameter(command.index)
                               : 0.0f;
        const float value = std::clamp(from + command.value, 0.0f, 1.0f);
        plugin.setParameter(command.index, value);
        if (extras.status != nullptr) {
            const auto index = static_cast<size_t>(command.index);
            extras.status->noteParameter(index, value);
            extras.status->noteEvent({StatusEvent::Kind::parameter, static_cast<uint8_t>(index)});
        }
        break;
    }
    }
}

void LiveClient::noteEvent(const uint8_t* bytes, size_t size) {
    if (extras.status != nullptr) {
        const StatusEvent event = statusEventOf(bytes, size);
        if (event.kind != StatusEvent::Kind::none) {
            extras.status->noteEvent(event);
        }
    }
}

// The block's loudest sample in and out, the frames played; the block to the recorder. The
// outputs are read once: the recorder's copy measures them on the way.
void LiveClient::publish(jack_nframes_t frames) {
    float outputPeak = 0.0f;
    const bool measured = extras.recorder != nullptr &&
                          extras.recorder->record(outputBuffers.data(), frames, outputPeak);
    if (extras.status != nullptr) {
        extras.status->notePeaks(peakOf(inputBuffers, frames),
                                 measured ? outputPeak : peakOf(outputBuffers, frames));
        extras.status->addFrames(frames);
    }
}

void LiveClient::queueMidi(jack_nframes_t frames) {
    void* buffer = jack_port_get_buffer(midiPort, frames);
    const uint32_t count = jack_midi_get_event_count(buffer);
    uint64_t dropped = 0;
    for (uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) != 0) {
            continue;
        }
        if (processor.queueMidi(event.time, event.buffer, event.size)) {
            noteEvent(event.buffer, event.size);
        } else if (event.size <= 3) {
            ++dropped;  // long messages (system exclusive) are left out on purpose, not counted
        }
    }
    if (dropped > 0) {
        addOwn(counts.droppedEvents, dropped);
    }
}

void LiveClient::silenceOutputs(jack_nframes_t frames) {
    for (float* output : outputBuffers) {
        std::fill_n(output, frames, 0.0f);
    }
}

void LiveClient::noteTime(uint64_t nanoseconds) {
    addOwn(counts.blocks, 1);
    addOwn(counts.totalNanoseconds, nanoseconds);
    counts.durations.add(nanoseconds);
    if (nanoseconds > counts.longestNanoseconds.load(std::memory_order_relaxed)) {
        counts.longestNanoseconds.store(nanoseconds, std::memory_order_relaxed);
    }
}

void LiveClient::reconfigure(uint32_t rate, uint32_t blockSize) {
    const std::lock_guard<std::mutex> guard(reconfiguring);
    if (rate == 0 || blockSize == 0 || (rate == appliedRate && blockSize == appliedBlockSize)) {
        return;
    }
    gate.close();
    plugin.stop();
    plugin.configure(static_cast<float>(rate), static_cast<int32_t>(blockSize));
    processor.prepare(blockSize);
    plugin.start();
    appliedRate = rate;
    appliedBlockSize = blockSize;
    counts.sampleRate.store(rate);
    counts.bufferSize.store(blockSize);
    frameTimeRestarts.store(true);
    gate.open();
}

}  // namespace kestrune
