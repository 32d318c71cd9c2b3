// The LV2 edition's save while its audio runs: the longest run() call during a save, at the
// largest loop of each edition (32 seconds a channel: 1,411,200 slots mono, 2,822,400 stereo),
// recording, in 64-frame blocks, with the host saving from another thread as hosts do. The audio
// thread calls run() back to back and times each call (its own CPU time); each iteration is one
// save. Also the time
// a save takes when the host keeps the plug-in active but calls no run().
#include <benchmark/benchmark.h>

#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "lv2/loop_plugin.h"
#include "tests/lv2/midi_sequence.h"
#include "tests/lv2/plugin_instance.h"
#include "tests/lv2/state_store.h"

namespace kestrune {

namespace {

constexpr uint32_t kBlock = 64;

// One instance of an edition with its loop grown to the longest the engine makes: Loop length 8,
// Half speed (16 s), Clear (which ends half speed, keeping the length), Half speed (32 s); then
// recording.
class LargestLoop {
public:
    explicit LargestLoop(int32_t channels)
        : descriptor(
              lv2_test::descriptorOf(channels == 2 ? lv2_test::kStereoUri : lv2_test::kMonoUri)),
          midi(urids.map(LV2_ATOM__Sequence), urids.map(LV2_MIDI__MidiEvent)),
          in(2, std::vector<float>(kBlock)), out(2, std::vector<float>(kBlock)) {
        const LV2_Feature* const features[]{urids.mapFeatureEntry(), nullptr};
        handle = descriptor.instantiate(&descriptor, 48000.0, "/", features);
        descriptor.connect_port(handle, 0, midi.get());
        for (uint32_t port = 1; port <= 3; ++port) {
            descriptor.connect_port(handle, port, &controls[port - 1]);
        }
        for (int32_t ch = 0; ch < channels; ++ch) {
            for (uint32_t i = 0; i < kBlock; ++i) {
                in[static_cast<size_t>(ch)][i] = 0.001f * static_cast<float>(i + 1);
            }
            descriptor.connect_port(handle, 4 + static_cast<uint32_t>(ch),
                                    in[static_cast<size_t>(ch)].data());
        }
        descriptor.connect_port(handle, 4 + static_cast<uint32_t>(channels), out[0].data());
        descriptor.connect_port(handle, 5 + static_cast<uint32_t>(channels), out[1].data());
        descriptor.activate(handle);
        midi.add(0, {0xB0, 127, 8});
        midi.add(0, {0x90, 55, 100});
        midi.add(0, {0x90, 36, 100});
        midi.add(0, {0x90, 55, 100});
        midi.add(0, {0x90, 67, 100});
        run();
        midi.clear();
        const Looper& looper = static_cast<const lv2::LoopPlugin*>(handle)->looper();
        if (looper.loopLength() != channels * Looper::kStretchLimitPerChannel) {
            throw std::runtime_error("the loop did not grow to its largest");
        }
    }
    ~LargestLoop() {
        descriptor.deactivate(handle);
        descriptor.cleanup(handle);
    }
    LargestLoop(const LargestLoop&) = delete;
    LargestLoop& operator=(const LargestLoop&) = delete;

    void run() { descriptor.run(handle, kBlock); }
    LV2_State_Status save(lv2_test::StateStore& store) {
        return store.save(*static_cast<const LV2_State_Interface*>(
                              descriptor.extension_data(LV2_STATE__interface)),
                          handle);
    }

private:
    const LV2_Descriptor& descriptor;
    lv2_test::UridMap urids;
    lv2_test::MidiSequence midi;
    LV2_Handle handle = nullptr;
    float controls[3]{0.95f, 1.0f, 0.5f};
    std::vector<std::vector<float>> in;
    std::vector<std::vector<float>> out;
};

// The audio thread's CPU time in microseconds: a call's own work, without the time another
// process of a busy machine took the core.
double threadMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// Calls timed from the moment a save begins: the copy takes 22 calls at the mono size and 44 at
// the stereo size, and a handful more for the slots swept meanwhile.
constexpr int kWindow = 256;

// The longest of the calls from each save's start, their median over the saves (a busy
// machine's other processes and its hypervisor cut into some calls at random; a median of the
// saves leaves those out) and their largest; the same for as many calls without a save.
void longestRunDuringSave(benchmark::State& state, int32_t channels) {
    LargestLoop loop(channels);
    std::atomic<bool> stop{false};
    std::atomic<int> windowLeft{0};
    std::atomic<double> longest{0.0};
    std::thread audio([&] {
        while (!stop.load(std::memory_order_relaxed)) {
            const double start = threadMicroseconds();
            loop.run();
            const double took = threadMicroseconds() - start;
            if (windowLeft.load(std::memory_order_acquire) > 0) {
                longest.store(std::max(took, longest.load(std::memory_order_relaxed)),
                              std::memory_order_relaxed);
                windowLeft.fetch_sub(1, std::memory_order_release);
            }
        }
    });
    const auto window = [&](bool withSave) {
        longest.store(0.0);
        windowLeft.store(kWindow, std::memory_order_release);
        lv2_test::StateStore store;
        if (withSave && loop.save(store) != LV2_STATE_SUCCESS) {
            state.SkipWithError("the save failed");
        }
        while (windowLeft.load(std::memory_order_acquire) > 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return longest.load();
    };
    std::vector<double> during;
    std::vector<double> outside;
    for (auto _ : state) {
        during.push_back(window(true));
        outside.push_back(window(false));
    }
    stop.store(true);
    audio.join();
    const auto median = [](std::vector<double> values) {
        std::nth_element(values.begin(), values.begin() + static_cast<ptrdiff_t>(values.size() / 2),
                         values.end());
        return values[values.size() / 2];
    };
    state.counters["longest_run_us"] = median(during);
    state.counters["longest_run_worst_save_us"] = *std::max_element(during.begin(), during.end());
    state.counters["longest_run_without_save_us"] = median(outside);
}

// A save of an instance that the host keeps active without calling run().
void saveWithAudioStopped(benchmark::State& state, int32_t channels) {
    LargestLoop loop(channels);
    for (auto _ : state) {
        lv2_test::StateStore store;
        if (loop.save(store) != LV2_STATE_SUCCESS) {
            state.SkipWithError("the save failed");
        }
    }
}

const bool registered = [] {
    for (const auto& [name, channels] : {std::pair{"mono", 1}, std::pair{"stereo", 2}}) {
        benchmark::RegisterBenchmark(("lv2/save/longest-run/" + std::string(name)).c_str(),
                                     longestRunDuringSave, channels)
            ->Iterations(30)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("lv2/save/audio-stopped/" + std::string(name)).c_str(),
                                     saveWithAudioStopped, channels)
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return true;
}();

}  // namespace

}  // namespace kestrune

BENCHMARK_MAIN();
