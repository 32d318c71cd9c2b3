// The LV2 edition's run() beside the VST 2 plug-in's processReplacing on the same work: blocks
// of noise overdubbed into a loop with recording on, mono and stereo, each plug-in reached
// through its own entry point as a host reaches it (no MIDI in the blocks). The two figures come
// from one benchmark, measured in turns.
//
// And run() with its reports beside run() without: the notify port and the state outputs
// connected, as Ardour connects them, or left unconnected, recording or only playing.
#include <benchmark/benchmark.h>

#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "frame/vst2.h"
#include "frame/vst_event_list.h"
#include "loop/loop_entry.h"
#include "lv2/ports.h"
#include "tests/lv2/midi_sequence.h"
#include "tests/lv2/plugin_instance.h"

namespace kestrune {

namespace {

std::vector<float> noise(size_t count, uint32_t seed) {
    std::vector<float> values(count);
    for (float& value : values) {
        seed = seed * 1664525u + 1013904223u;
        value = 0.25f * (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f);
    }
    return values;
}

intptr_t benchHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

// Recording on from the first block, and a first second run so that the record level has
// ramped to its end: every measured block is steady overdub.
constexpr int32_t kWarmUpFrames = 44100;
// Blocks of each plug-in in one round; rounds alternate which plug-in goes first.
constexpr int kBlocksPerRound = 32;

class Lv2Loop {
public:
    // With `reports`, the notify port (4096 bytes, its declared size) and the state outputs are
    // connected; the command inputs always are, all off.
    Lv2Loop(int32_t channels, uint32_t frames, bool reports = false, bool recording = true)
        : midi(urids.map(LV2_ATOM__Sequence), urids.map(LV2_MIDI__MidiEvent)),
          descriptor(
              lv2_test::descriptorOf(channels == 2 ? lv2_test::kStereoUri : lv2_test::kMonoUri)),
          in{noise(frames, 1), noise(frames, 2)}, out(2, std::vector<float>(frames)),
          blockFrames(frames) {
        const LV2_Feature* const features[]{urids.mapFeatureEntry(), nullptr};
        handle = descriptor.instantiate(&descriptor, 44100.0, "/", features);
        descriptor.connect_port(handle, 0, midi.get());
        for (uint32_t port = 1; port <= 3; ++port) {
            descriptor.connect_port(handle, port, &controls[port - 1]);
        }
        for (int32_t ch = 0; ch < channels; ++ch) {
            descriptor.connect_port(handle, 4 + static_cast<uint32_t>(ch),
                                    in[static_cast<size_t>(ch)].data());
        }
        descriptor.connect_port(handle, 4 + static_cast<uint32_t>(channels), out[0].data());
        descriptor.connect_port(handle, 5 + static_cast<uint32_t>(channels), out[1].data());
        const auto ports = static_cast<uint32_t>(channels);
        for (uint32_t i = 0; i < lv2::ports::kCommandInputs; ++i) {
            descriptor.connect_port(handle, lv2::ports::commandInput(ports, i), &commands[i]);
        }
        if (reports) {
            notify = reinterpret_cast<LV2_Atom_Sequence*>(notifyWords);
            descriptor.connect_port(handle, lv2::ports::notify(ports), notify);
            for (uint32_t i = 0; i < lv2::ports::kStateOutputs; ++i) {
                descriptor.connect_port(
                    handle, lv2::ports::stateOutput(ports, lv2::ports::StateOutput{i}), &state[i]);
            }
        }
        descriptor.activate(handle);
        if (recording) {
            midi.add(0, {0xB0, 64, 127});
        }
        for (int32_t done = 0; done < kWarmUpFrames; done += static_cast<int32_t>(frames)) {
            run();
            midi.clear();
        }
    }
    ~Lv2Loop() {
        descriptor.deactivate(handle);
        descriptor.cleanup(handle);
    }
    Lv2Loop(const Lv2Loop&) = delete;
    Lv2Loop& operator=(const Lv2Loop&) = delete;

    // As a host runs it: the notify port's capacity set before each call.
    void run() {
        if (notify != nullptr) {
            notify->atom.size = sizeof(notifyWords);
        }
        descriptor.run(handle, blockFrames);
    }

private:
    lv2_test::UridMap urids;
    uint64_t notifyWords[4096 / 8]{};
    LV2_Atom_Sequence* notify = nullptr;
    float commands[lv2::ports::kCommandInputs]{};
    float state[lv2::ports::kStateOutputs]{};
    lv2_test::MidiSequence midi;
    const LV2_Descriptor& descriptor;
    LV2_Handle handle = nullptr;
    float controls[3]{0.95f, 1.0f, 0.5f};
    std::vector<std::vector<float>> in;
    std::vector<std::vector<float>> out;
    uint32_t blockFrames;
};

class Vst2Loop {
public:
    Vst2Loop(int32_t channels, int32_t frames)
        : effect(openLoopEffect(benchHost)), in{noise(static_cast<size_t>(frames), 1),
                                                noise(static_cast<size_t>(frames), 2)},
          out(2, std::vector<float>(static_cast<size_t>(frames))),
          ins{in[0].data(), channels == 2 ? in[1].data() : nullptr}, outs{out[0].data(),
                                                                          out[1].data()},
          blockFrames(frames) {
        effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
        effect->dispatcher(effect, effSetBlockSize, 0, frames, nullptr, 0.0f);
        effect->dispatcher(effect, effConnectInput, 1, channels == 2 ? 1 : 0, nullptr, 0.0f);
        effect->setParameter(effect, 2, 0.5f);
        effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
        VstEventList pedal(1);
        pedal.push(midiEvent(0xB0, 64, 127));
        effect->dispatcher(effect, effProcessEvents, 0, 0, pedal.list(), 0.0f);
        for (int32_t done = 0; done < kWarmUpFrames; done += frames) {
            run();
        }
    }
    ~Vst2Loop() {
        effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    }
    Vst2Loop(const Vst2Loop&) = delete;
    Vst2Loop& operator=(const Vst2Loop&) = delete;

    void run() { effect->processReplacing(effect, ins, outs, blockFrames); }

private:
    AEffect* effect;
    std::vector<std::vector<float>> in;
    std::vector<std::vector<float>> out;
    float* ins[2];
    float* outs[2];
    int32_t blockFrames;
};

template <typename Loop>
double timeRound(Loop& loop) {
    const auto start = std::chrono::steady_clock::now();
    for (int block = 0; block < kBlocksPerRound; ++block) {
        loop.run();
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
        .count();
}

double median(std::vector<double>& values) {
    std::nth_element(values.begin(), values.begin() + static_cast<ptrdiff_t>(values.size() / 2),
                     values.end());
    return values[values.size() / 2];
}

// Both plug-ins in turns, round by round, so that whatever else the machine does falls on both
// alike; each figure is the median round, which a round cut into by another process does not
// move.
void lv2BesideVst2(benchmark::State& state, int32_t channels) {
    const auto frames = static_cast<int32_t>(state.range(0));
    Lv2Loop lv2(channels, static_cast<uint32_t>(frames));
    Vst2Loop vst2(channels, frames);
    std::vector<double> lv2Rounds;
    std::vector<double> vst2Rounds;
    lv2Rounds.reserve(1 << 20);
    vst2Rounds.reserve(1 << 20);
    for (auto _ : state) {
        if (lv2Rounds.size() % 2 == 0) {
            lv2Rounds.push_back(timeRound(lv2));
            vst2Rounds.push_back(timeRound(vst2));
        } else {
            vst2Rounds.push_back(timeRound(vst2));
            lv2Rounds.push_back(timeRound(lv2));
        }
    }
    const double perRound = kBlocksPerRound * static_cast<double>(frames * channels);
    state.counters["lv2_ns_per_channel_frame"] = median(lv2Rounds) / perRound;
    state.counters["vst2_ns_per_channel_frame"] = median(vst2Rounds) / perRound;
}

// run() with the reports and without, in turns as above.
void reportsBesideNone(benchmark::State& state, int32_t channels, bool recording) {
    const auto frames = static_cast<uint32_t>(state.range(0));
    Lv2Loop with(channels, frames, true, recording);
    Lv2Loop without(channels, frames, false, recording);
    std::vector<double> withRounds;
    std::vector<double> withoutRounds;
    withRounds.reserve(1 << 20);
    withoutRounds.reserve(1 << 20);
    for (auto _ : state) {
        if (withRounds.size() % 2 == 0) {
            withRounds.push_back(timeRound(with));
            withoutRounds.push_back(timeRound(without));
        } else {
            withoutRounds.push_back(timeRound(without));
            withRounds.push_back(timeRound(with));
        }
    }
    const double perRound = kBlocksPerRound * static_cast<double>(frames) * channels;
    const double withTime = median(withRounds);
    const double withoutTime = median(withoutRounds);
    state.counters["notify_ns_per_channel_frame"] = withTime / perRound;
    state.counters["none_ns_per_channel_frame"] = withoutTime / perRound;
    state.counters["ratio"] = withTime / withoutTime;
}

const bool registered = [] {
    for (const auto& [name, channels] : {std::pair{"mono", 1}, std::pair{"stereo", 2}}) {
        benchmark::RegisterBenchmark(("lv2/run/" + std::string(name)).c_str(), lv2BesideVst2,
                                     channels)
            ->Arg(64)
            ->Arg(512);
        for (const auto& [mode, recording] :
             {std::pair{"recording", true}, std::pair{"playing", false}}) {
            benchmark::RegisterBenchmark(("lv2/notify/" + std::string(name) + "/" + mode).c_str(),
                                         reportsBesideNone, channels, recording)
                ->Arg(64)
                ->Arg(512);
        }
    }
    return true;
}();

}  // namespace

}  // namespace kestrune

BENCHMARK_MAIN();
