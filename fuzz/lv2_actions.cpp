/*
 * Drives one LV2 instance of the looper, mono or stereo as the first input byte picks, through
 * host operations read from input. The constructor connects the MIDI, control, command-input and
 * state-output ports to members and activates the instance. run connects the audio ports and the
 * notify port to new buffers of exact size for one block and disconnects notify afterwards.
 * midiConnected and outputOnInput toggle and persist between actions. The destructor deactivates;
 * cleanup is left to Lv2Instances.
 */
#include "fuzz/lv2_actions.h"

#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "fuzz/fuzz_signal.h"
#include "lv2/report_protocol.h"
#include "lv2/urids.h"
#include "tests/lv2/plugin_instance.h"

namespace kestrune {

namespace {

// Same order as the byte format in the header; Count only bounds the modulo.
enum class Action : uint8_t { Run, Control, State, Reactivate, MidiPort, OutputOnInput, Count };

constexpr uint32_t kLongestBlock = 4096;
constexpr uint8_t kMostEvents = 16;
// Event frames are a uint16 plus this, so -256 to 65279, before, inside or far past any block.
constexpr int64_t kEarliestFrame = -256;
// A save and restore copies the whole loop several times: a longer loop is not saved, so that an
// input that grows its loop and saves often stays fast. Saving loops of every length is the unit
// tests' (tests/lv2), and restoring from any bytes lv2_state_fuzz's.
constexpr int32_t kLongestSavedLoop = 16384;
// Room for a block's events: each takes its header and up to 8 bytes.
constexpr size_t kSequenceBytes = 1024;

// The loop's commands, as FuzzEvents picks them: ten note-ons and two controllers.
constexpr std::array<std::array<uint8_t, 2>, 12> kCommands{{
    {0x90, 36},
    {0x90, 48},
    {0x90, 55},
    {0x90, 67},
    {0x90, 72},
    {0x90, 75},
    {0x90, 82},
    {0x90, 84},
    {0x90, 87},
    {0x90, 91},
    {0xB0, 64},
    {0xB0, 127},
}};

// One channel's samples, allocated to the exact frame count so that any access past it shows.
std::unique_ptr<float[]> channelBuffer(uint32_t frames) {
    // A block of zero frames still gets one slot, so the port pointer is never null.
    return std::unique_ptr<float[]>(new float[frames == 0 ? 1 : frames]());
}

const LV2_State_Interface& stateOf(const LV2_Descriptor& descriptor) {
    return *static_cast<const LV2_State_Interface*>(
        descriptor.extension_data(LV2_STATE__interface));
}

}  // namespace

// Members initialize in declaration order, so stereo is read from input before descriptor and
// channelCount use it.
Lv2Actions::Lv2Actions(FuzzInput& fuzzInput, Lv2Instances& instances)
    : input(fuzzInput), urids(instances.urids()), stereo(input.byte() % 2 != 0),
      descriptor(instances.descriptor(stereo)), channelCount(stereo ? 2 : 1),
      midi(urids.map(LV2_ATOM__Sequence), urids.map(LV2_MIDI__MidiEvent), kSequenceBytes) {
    handle = instances.withShortLoop(stereo);
    // Ports 1 to 3 are the three controls, kept in controls[0..2]; changes there take effect at
    // the next run.
    for (uint32_t port = 1; port <= 3; ++port) {
        descriptor.connect_port(handle, port, &controls[port - 1]);
    }
    descriptor.connect_port(handle, 0, midi.get());
    const auto channels = static_cast<uint32_t>(channelCount);
    for (uint32_t i = 0; i < lv2::ports::kCommandInputs; ++i) {
        descriptor.connect_port(handle, lv2::ports::commandInput(channels, i), &commandInputs[i]);
    }
    for (uint32_t i = 0; i < lv2::ports::kStateOutputs; ++i) {
        descriptor.connect_port(handle,
                                lv2::ports::stateOutput(channels, lv2::ports::StateOutput{i}),
                                &stateOutputs[i]);
    }
    // Activated only after every fixed port is connected.
    descriptor.activate(handle);
}

Lv2Actions::~Lv2Actions() { descriptor.deactivate(handle); }

const char* Lv2Actions::runNext() {
    switch (static_cast<Action>(input.byte() % static_cast<uint8_t>(Action::Count))) {
    case Action::Run: return run();
    case Action::Control: return control();
    case Action::State: return saveAndRestore();
    case Action::Reactivate:
        descriptor.deactivate(handle);
        descriptor.activate(handle);
        return "deactivate and activate";
    case Action::MidiPort:
        midiConnected = !midiConnected;
        descriptor.connect_port(handle, 0, midiConnected ? midi.get() : nullptr);
        return "the MIDI port connected or not";
    case Action::OutputOnInput: outputOnInput = !outputOnInput; return "output 1 on an input";
    case Action::Count: break;
    }
    return "nothing";
}

const char* Lv2Actions::run() {
    const uint32_t frames = input.uint16() % (kLongestBlock + 1);
    std::array<std::unique_ptr<float[]>, 2> inputs;
    std::array<std::unique_ptr<float[]>, 2> outputs{channelBuffer(frames), channelBuffer(frames)};
    for (int32_t ch = 0; ch < channelCount; ++ch) {
        inputs[ch] = channelBuffer(frames);
        fillSignal(input, inputs[ch].get(), static_cast<int32_t>(frames));
        // Inputs take ports 4 and, in stereo, 5; inputs of a mono instance stay null.
        descriptor.connect_port(handle, 4 + static_cast<uint32_t>(ch), inputs[ch].get());
    }
    const uint32_t firstOutput = 4 + static_cast<uint32_t>(channelCount);
    // Outputs follow the inputs: mono puts them on ports 5 and 6, stereo on 6 and 7.
    descriptor.connect_port(handle, firstOutput,
                            outputOnInput ? inputs[channelCount - 1].get() : outputs[0].get());
    descriptor.connect_port(handle, firstOutput + 1, outputs[1].get());
    midi.clear();
    const uint8_t events = input.byte() % (kMostEvents + 1);
    for (uint8_t i = 0; i < events; ++i) {
        // For example uint16 100 gives frame -156.
        addEvent(static_cast<int64_t>(input.uint16()) + kEarliestFrame);
    }
    // 8-byte words, as atoms are aligned; the capacity a multiple of 8 too, so the buffer ends
    // right where the capacity does.
    const uint32_t capacity = 16 + (frames * 8) % 4096;
    const std::unique_ptr<uint64_t[]> notify(new uint64_t[capacity / 8]);
    auto* const sequence = reinterpret_cast<LV2_Atom_Sequence*>(notify.get());
    sequence->atom.size = capacity;
    sequence->atom.type = 0;
    descriptor.connect_port(handle, lv2::ports::notify(static_cast<uint32_t>(channelCount)),
                            sequence);
    descriptor.run(handle, frames);
    // Disconnected because the notify buffer is freed when run returns.
    descriptor.connect_port(handle, lv2::ports::notify(static_cast<uint32_t>(channelCount)),
                            nullptr);
    return "run";
}

void Lv2Actions::addEvent(int64_t frame) {
    const uint8_t kind = input.byte();
    // Reads 0 to 4 bytes; the rest stay zero.
    const uint8_t size = input.byte() % 5;
    std::array<uint8_t, 4> bytes{};
    input.fill(reinterpret_cast<char*>(bytes.data()), size);
    // For example choice 30 gives command 30 % 12 = 6, {0x90, 82}, with channel 30 / 12 = 2, so
    // status 0x92.
    if (size >= 1 && (bytes[0] & 1) != 0) {
        const uint8_t choice = size >= 2 ? bytes[1] : 0;
        const auto& command = kCommands[choice % kCommands.size()];
        bytes[0] = static_cast<uint8_t>(command[0] | ((choice / kCommands.size()) & 0x0F));
        bytes[1] = command[1];
    }
    // Sizes 0 to 3 send that many bytes of the request body; size 4 sends the whole body.
    if (kind % 16 == 4) {
        const LV2_Atom_Object_Body request{0, urids.map(lv2::report::kOverviewRequestType)};
        midi.addEvent(frame, urids.map(LV2_ATOM__Object),
                      reinterpret_cast<const uint8_t*>(&request),
                      size < 4 ? size : sizeof(request));
        return;
    }
    // Any other multiple of 4 sends an Int atom; every other kind sends MIDI.
    const LV2_URID type = kind % 4 == 0 ? urids.map(LV2_ATOM__Int) : urids.map(LV2_MIDI__MidiEvent);
    midi.addEvent(frame, type, bytes.data(), size);
}

const char* Lv2Actions::control() {
    // Ports 0 to 2 are the controls; the rest index the command inputs from 0.
    const uint8_t port = input.byte() % (3 + lv2::ports::kCommandInputs);
    const float value = input.float32();
    if (port < 3) {
        controls[port] = value;
    } else {
        commandInputs[port - 3u] = value;
    }
    return "control";
}

const char* Lv2Actions::saveAndRestore() {
    // A loop this long is only reactivated and no spoiler bytes are read.
    if (plugin().looper().loopLength() > kLongestSavedLoop) {
        descriptor.deactivate(handle);
        descriptor.activate(handle);
        return "deactivate and activate (a loop too long to save here)";
    }
    lv2_test::StateStore store;
    // Deactivated before saving and activated again after restoring, whatever restore answers.
    descriptor.deactivate(handle);
    if (store.save(stateOf(descriptor), handle) != LV2_STATE_SUCCESS) {
        std::abort();
    }
    spoil(store);
    store.restore(stateOf(descriptor), handle);
    descriptor.activate(handle);
    return "state saved and restored";
}

void Lv2Actions::spoil(lv2_test::StateStore& store) {
    const uint8_t how = input.byte() % 3;
    if (how == 1) {
        // operator[] makes an empty entry when the key is missing; an empty value is left alone.
        std::vector<uint8_t>& wav = store.values[urids.map(lv2::kLoopWavKey)].bytes;
        const uint16_t at = input.uint16();
        const uint8_t value = input.byte();
        if (!wav.empty()) {
            // For example at 1000 with 400 bytes writes index 200.
            wav[at % wav.size()] = value;
        }
    } else if (how == 2) {
        static constexpr std::array<const char*, 4> kIntegers{lv2::kLengthKey, lv2::kChannelsKey,
                                                              lv2::kPositionKey, lv2::kMarkerKey};
        // Replaces one of the four integer values with the raw bytes of any int32.
        std::vector<uint8_t>& value =
            store.values[urids.map(kIntegers[input.byte() % kIntegers.size()])].bytes;
        const int32_t number = input.int32();
        value.resize(sizeof number);
        std::memcpy(value.data(), &number, sizeof number);
    }
}

}  // namespace kestrune
