#include "lv2/loop_plugin.h"

#include <lv2/atom/util.h>
#include <lv2/core/lv2_util.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "loop/looper_midi.h"
#include "lv2/ports.h"

namespace kestrune::lv2 {

namespace {

// Whether a command rewrites the loop's samples or length, so that its whole overview changes.
bool rewritesLoop(int32_t status, int32_t data1) {
    using namespace looper_midi;
    if (status == kControlChange) {
        return data1 == kLoopLengthController;
    }
    if (status != kNoteOn) {
        return false;
    }
    switch (data1) {
    case kClearNote:
    case kHalfSpeedNote:
    case kFoldNote:
    case kDoubleNote:
    case kMirrorNote:
    case kAddReverseNote: return true;
    default: return false;
    }
}

std::atomic<uint32_t> instancesMade{0};

}  // namespace

std::unique_ptr<LoopPlugin> LoopPlugin::create(int32_t channels, double sampleRate,
                                               const LV2_Feature* const* features) {
    std::unique_ptr<LoopPlugin> plugin(new (std::nothrow)
                                           LoopPlugin(channels, sampleRate, features));
    if (!plugin || !plugin->store.complete() || !plugin->engine.hasLoop()) {
        return nullptr;
    }
    return plugin;
}

LoopPlugin::LoopPlugin(int32_t channels, double sampleRate, const LV2_Feature* const* features)
    : channelCount(channels), rate(static_cast<uint32_t>(std::clamp(sampleRate, 1.0, 4.0e9) + 0.5)),
      store(longestLoop(channels)), engine(store), loopSnapshot(longestLoop(channels), rate),
      reporter(static_cast<LV2_URID_Map*>(lv2_features_data(features, LV2_URID__map)), rate,
               static_cast<InlineDisplayQueueDraw*>(
                   lv2_features_data(features, kInlineDisplayQueueDraw))),
      instanceNumber(++instancesMade) {
    auto* const map = static_cast<LV2_URID_Map*>(lv2_features_data(features, LV2_URID__map));
    if (map != nullptr) {
        mapped.emplace(*map);
    }
    lv2_log_logger_init(&log, map,
                        static_cast<LV2_Log_Log*>(lv2_features_data(features, LV2_LOG__log)));
    engine.setChannels(channels);
    reporter.loopRewritten(engine);
}

std::string LoopPlugin::noteNamesModel() const {
    std::string model = "Kestrune Loop ";
    model += std::to_string(instanceNumber);
    return model;
}

void LoopPlugin::connectPort(uint32_t port, void* data) {
    switch (port) {
    // Without URIs the plug-in cannot tell MIDI events from others: it takes none.
    case kMidiInPort:
        midiIn = mapped ? static_cast<const LV2_Atom_Sequence*>(data) : nullptr;
        return;
    case kFeedbackPort: feedback = static_cast<const float*>(data); return;
    case kLoopMixPort: loopMix = static_cast<const float*>(data); return;
    case kDryMixPort: dryMix = static_cast<const float*>(data); return;
    default: break;
    }
    const uint32_t audio = port - kFirstAudioPort;
    const auto inputCount = static_cast<uint32_t>(channelCount);
    if (port >= kFirstAudioPort && audio < inputCount) {
        // The mono edition's one input is the looper's input 1 as well, which it does not read.
        inputs[audio] = static_cast<const float*>(data);
        if (inputCount == 1) {
            inputs[1] = inputs[0];
        }
    } else if (port >= kFirstAudioPort && audio - inputCount < outputs.size()) {
        outputs[audio - inputCount] = static_cast<float*>(data);
    } else {
        connectLaterPort(port, data);
    }
}

// The ports that came after the outputs: notify, the state outputs, the command inputs.
void LoopPlugin::connectLaterPort(uint32_t port, void* data) {
    const auto channels = static_cast<uint32_t>(channelCount);
    if (port == ports::notify(channels)) {
        reporter.connectNotify(mapped ? data : nullptr);
        return;
    }
    const uint32_t firstState = ports::stateOutput(channels, ports::StateOutput{});
    if (port >= firstState && port - firstState < ports::kStateOutputs) {
        reporter.connectStateOutput(ports::StateOutput{port - firstState},
                                    static_cast<float*>(data));
        return;
    }
    const uint32_t firstCommand = ports::commandInput(channels, 0);
    if (port >= firstCommand && port - firstCommand < ports::kCommandInputs) {
        commandInputs.connect(port - firstCommand, static_cast<const float*>(data));
    }
}

// A value that is not finite, from a host glitch, would poison the loop for ever through
// Feedback: the gain keeps the value it had, as the VST 2 plug-in keeps it. run() calls this only
// when a port holds other bits than at the last block, so that a block with the same settings
// costs three comparisons.
void LoopPlugin::takeGains() {
    lastPortBits = {bitsOf(feedback), bitsOf(loopMix), bitsOf(dryMix)};
    LoopGains gains = engine.gains();
    const auto take = [](const float* port, float& gain) {
        if (port != nullptr && std::isfinite(*port)) {
            gain = *port;
        }
    };
    take(feedback, gains.feedback);
    take(loopMix, gains.loopMix);
    take(dryMix, gains.dryMix);
    engine.setGains(gains);
}

void LoopPlugin::run(uint32_t sampleCount) {
    const LoopSnapshot::AudioTurn turn(loopSnapshot, engine, sampleCount);
    if (!turn.owns()) {
        silenceOutputs(sampleCount);
        return;
    }
    if (inputs[0] == nullptr || inputs[1] == nullptr || outputs[0] == nullptr ||
        outputs[1] == nullptr) {
        reporter.nothingPlayed();
        return;
    }
    if (bitsOf(feedback) != lastPortBits[0] || bitsOf(loopMix) != lastPortBits[1] ||
        bitsOf(dryMix) != lastPortBits[2]) {
        takeGains();
    }
    const auto frames =
        static_cast<int32_t>(std::min<uint32_t>(sampleCount, std::numeric_limits<int32_t>::max()));
    commandInputs.apply(engine, [this](int32_t note) {
        runMidi(looper_midi::kNoteOn, static_cast<uint8_t>(note), kCommandVelocity);
    });
    reporter.takeInput(inputs.data(), channelCount, frames);
    const bool noEvents = midiIn == nullptr || midiIn->atom.size <= sizeof(LV2_Atom_Sequence_Body);
    if (noEvents && !secondInputUnderFirstOutput()) {
        // The common block, straight through: no event to split it at.
        process(inputs.data(), outputs.data(), frames);
    } else if (noEvents) {
        play(0, frames);
    } else {
        // The looper sets the floating-point mode for each stretch it plays and restores it
        // after; set here once, it stays for every stretch between the events.
        const Looper::FloatModeScope floatMode;
        playSplitAtEvents(frames);
    }
    reporter.afterBlock(engine, sampleCount);
}

void LoopPlugin::process(const float* const* in, float* const* out, int32_t frames) {
    if (!reporter.tracksOverview()) {
        engine.processBlock(in, out, frames);
        return;
    }
    const bool writes = engine.recording() || engine.recordLevel() > 0.0f;
    const int32_t from = engine.position();
    const bool backwards = engine.reverse();
    engine.processBlock(in, out, frames);
    if (writes) {
        reporter.overview().noteWrite(from, frames, backwards, engine.position());
    }
}

void LoopPlugin::playSplitAtEvents(int32_t frames) {
    const auto* const end = reinterpret_cast<const uint8_t*>(&midiIn->body) + midiIn->atom.size;
    int32_t done = 0;
    LV2_ATOM_SEQUENCE_FOREACH(midiIn, event) {
        if (reinterpret_cast<const uint8_t*>(event + 1) > end) {
            break;
        }
        if (event->body.type != mapped->midiEvent) {
            takeObject(*event, end);
            continue;
        }
        // Events come in time order; one out of order or past the block acts at once.
        const auto at = static_cast<int32_t>(std::clamp<int64_t>(event->time.frames, done, frames));
        play(done, at);
        done = at;
        runCommand(*event, end);
    }
    play(done, frames);
}

void LoopPlugin::play(int32_t from, int32_t to) {
    if (to <= from) {
        return;
    }
    if (secondInputUnderFirstOutput()) {
        playSecondInputCopied(from, to);
        return;
    }
    const std::array<const float*, 2> in{inputs[0] + from, inputs[1] + from};
    const std::array<float*, 2> out{outputs[0] + from, outputs[1] + from};
    process(in.data(), out.data(), to - from);
}

// A host may give an input and an output one buffer. The looper reads each channel's input of a
// frame before it writes that channel's output, so only the first output on the second input
// would spoil a sample still to be read: then the second input goes through a copy of a few
// frames at a time.
void LoopPlugin::playSecondInputCopied(int32_t from, int32_t to) {
    std::array<float, 64> second{};
    for (int32_t first = from; first < to; first += static_cast<int32_t>(second.size())) {
        const int32_t frames = std::min(to - first, static_cast<int32_t>(second.size()));
        std::copy_n(inputs[1] + first, frames, second.begin());
        const std::array<const float*, 2> in{inputs[0] + first, second.data()};
        const std::array<float*, 2> out{outputs[0] + first, outputs[1] + first};
        process(in.data(), out.data(), frames);
    }
}

// A MIDI message's bytes go to the looper as they are: the status, then up to two data bytes
// (missing ones count as 0).
void LoopPlugin::runCommand(const LV2_Atom_Event& event, const uint8_t* sequenceEnd) {
    const auto* const message = reinterpret_cast<const uint8_t*>(&event + 1);
    const auto size =
        static_cast<size_t>(std::min<int64_t>(event.body.size, sequenceEnd - message));
    if (size == 0) {
        return;
    }
    const auto dataByte = [&](size_t index) { return index < size ? message[index] : uint8_t{0}; };
    runMidi(message[0], dataByte(1), dataByte(2));
}

void LoopPlugin::runMidi(uint8_t status, uint8_t data1, uint8_t data2) {
    engine.processMidiMessage(status, data1, data2);
    loopSnapshot.messagePlayed(status, data1, data2);
    if (rewritesLoop(status & 0xF0, data1)) {
        reporter.loopRewritten(engine);
    }
}

// The saving thread holds the loop: this block leaves it alone.
void LoopPlugin::silenceOutputs(uint32_t frames) {
    for (float* const output : outputs) {
        if (output != nullptr) {
            std::fill_n(output, frames, 0.0f);
        }
    }
}

// An object a UI sent: the request for the whole overview.
void LoopPlugin::takeObject(const LV2_Atom_Event& event, const uint8_t* sequenceEnd) {
    const auto* const body = reinterpret_cast<const uint8_t*>(&event + 1);
    if (event.body.type != reporter.objectType() ||
        event.body.size < sizeof(LV2_Atom_Object_Body) ||
        body + sizeof(LV2_Atom_Object_Body) > sequenceEnd) {
        return;
    }
    const auto* const object = reinterpret_cast<const LV2_Atom_Object_Body*>(body);
    if (object->otype == reporter.overviewRequestType()) {
        reporter.overviewRequested();
    }
}

bool LoopPlugin::restore(const SavedLoop& saved) {
    if (saved.channels != channelCount || !engine.restoreLoop(saved)) {
        return false;
    }
    reporter.loopRewritten(engine);
    return true;
}

void LoopPlugin::reset() {
    startFresh();
    engine.processMidiMessage(looper_midi::kControlChange, looper_midi::kSustainController, 0);
    engine.setRecordLevel(0.0f);
    engine.setGains(LoopGains{});
    lastPortBits = {kUnset, kUnset, kUnset};
}

void LoopPlugin::startFresh() {
    // Made once: a host that restores many instances, or resets one often, allocates no more.
    static const std::vector<float> silence(static_cast<size_t>(Looper::kInitialLength), 0.0f);
    engine.restoreLoop(SavedLoop{silence, channelCount, 0, 0, false, false});
    reporter.loopRewritten(engine);
}

}  // namespace kestrune::lv2
