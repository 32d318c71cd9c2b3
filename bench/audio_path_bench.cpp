// The audio path beside a reference kernel: the same multiply-adds over contiguous arrays, with no
// wrap, no ramp and no checks, which is what the memory and the arithmetic allow. The engine runs
// twice: called from a thread that flushes subnormals (as hosts' audio threads do) and from one
// that does not, where the engine switches the mode itself on every call.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "host/common/flush_denormals.h"
#include "loop/looper.h"

namespace kestrune {

namespace {

// Length of the loop buffer in slots; the reference benchmark wraps its block offset within it.
constexpr int32_t kLoopSlots = 176400;
constexpr int32_t kControlChange = 0xB0;
constexpr int32_t kSustainPedal = 64;

// The gains and the record level of both sides. The kernel takes them as values it cannot see
// through, as the engine does: a multiplication by a constant 1 would otherwise be left out.
constexpr LoopGains kGains{0.95f, 1.0f, 0.5f};
constexpr float kFullLevel = 1.0f;

// One engine configuration. callerFlushes decides only whether the benchmark thread holds a
// FlushDenormals object during the timed loop, and the reference benchmarks ignore it.
struct Case {
    bool callerFlushes;
    int32_t channels;
    bool recording;
    bool reverse;
};

// Fills count values from a linear congruential generator with a fixed seed, so every run gets the
// same data. The top 24 bits of the state, divided by 2^24, give a value in [0, 1), which is
// shifted and scaled into [-scale/2, scale/2); with scale 0.5 the values lie in [-0.25, 0.25).
std::vector<float> noise(size_t count, float scale) {
    std::vector<float> values(count);
    uint32_t state = 12345;
    for (float& value : values) {
        state = state * 1664525u + 1013904223u;
        value = scale * (static_cast<float>(state >> 8) / 16777216.0f - 0.5f);
    }
    return values;
}

void engine(benchmark::State& state, Case c) {
    const auto frames = static_cast<int32_t>(state.range(0));
    Looper looper;
    looper.setGains(kGains);
    const std::vector<float> loop = noise(kLoopSlots, 0.5f);
    // A refused restore marks the benchmark as failed and returns before the timed loop.
    if (!looper.restoreLoop({loop, c.channels, 0, 0, c.reverse, false})) {
        state.SkipWithError("the looper refused the loop");
        return;
    }
    // Recording cases press the sustain pedal (controller 64, value 127) and set the record level
    // before timing, so the timed blocks run with recording on, matching the reference kernel's
    // Recording branch.
    if (c.recording) {
        looper.processMidiMessage(kControlChange, kSustainPedal, 127);
        looper.setRecordLevel(kFullLevel);
    }
    // Both input rows hold the same noise. For mono only the first input is handed over and the
    // second pointer is null, while two outputs are always passed.
    std::vector<std::vector<float>> in(2, noise(static_cast<size_t>(frames), 0.25f));
    std::vector<std::vector<float>> out(2, std::vector<float>(static_cast<size_t>(frames)));
    const float* ins[] = {in[0].data(), c.channels == 2 ? in[1].data() : nullptr};
    float* outs[] = {out[0].data(), out[1].data()};
    // Kept in an optional so that FlushDenormals is constructed only in the flushing case, and
    // lives until the function returns, covering the whole timed loop.
    std::optional<FlushDenormals> flushing;
    if (c.callerFlushes) {
        flushing.emplace();
    }
    for (auto _ : state) {
        looper.processBlock(ins, outs, frames);
        // Makes the compiler treat all memory as read and written, so the block's stores cannot be
        // dropped as unused.
        benchmark::ClobberMemory();
    }
    // A rate with kInvert reports time per channel frame: iterations times frames*channels,
    // divided by the elapsed time, then inverted. Example: 512 stereo frames are 1024 channel
    // frames, so at 2048 ns an iteration the counter reads 2 ns.
    state.counters["ns_per_channel_frame"] = benchmark::Counter(
        static_cast<double>(frames * c.channels),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <int Channels, bool Recording>
void referenceKernel(float* loop, const float* const* in, float* const* out, int32_t frames,
                     float feedback, float loopMix, float dryMix, float level) {
    // Loop slots are interleaved, so frame j of channel ch sits at j*Channels + ch. The old slot
    // is read before a recording pass overwrites it, so the output and the feedback use the same
    // prior value.
    for (int32_t j = 0; j < frames; ++j) {
        for (int ch = 0; ch < Channels; ++ch) {
            const float x = in[ch][j];
            const float old = loop[j * Channels + ch];
            out[ch][j] = loopMix * old + dryMix * x;
            if constexpr (Recording) {
                loop[j * Channels + ch] = x * level + feedback * old;
            }
        }
        // Mono writes its one channel to both outputs, matching the two output buffers the engine
        // is given.
        if constexpr (Channels == 1) {
            out[1][j] = out[0][j];
        }
    }
}

template <int Channels, bool Recording>
void reference(benchmark::State& state) {
    const auto frames = static_cast<int32_t>(state.range(0));
    std::vector<float> loopSlots = noise(kLoopSlots, 0.5f);
    std::vector<std::vector<float>> in(2, noise(static_cast<size_t>(frames), 0.25f));
    std::vector<std::vector<float>> out(2, std::vector<float>(static_cast<size_t>(frames)));
    // Both input rows are passed even for mono; the mono kernel reads only the first.
    const float* ins[] = {in[0].data(), in[1].data()};
    float* outs[] = {out[0].data(), out[1].data()};
    const int32_t blockSlots = frames * Channels;
    LoopGains gains = kGains;
    float level = kFullLevel;
    benchmark::DoNotOptimize(gains);
    benchmark::DoNotOptimize(level);
    // offset walks through the loop one block at a time and goes back to 0 when the next block
    // would run past the end. Example: stereo at 512 frames gives blockSlots 1024, so 172 blocks
    // fit; from offset 176128 the next block would end at 177152, past 176400, so it restarts at
    // 0.
    int32_t offset = 0;
    for (auto _ : state) {
        if (offset + blockSlots > kLoopSlots) {
            offset = 0;
        }
        referenceKernel<Channels, Recording>(loopSlots.data() + offset, ins, outs, frames,
                                             gains.feedback, gains.loopMix, gains.dryMix, level);
        offset += blockSlots;
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_channel_frame"] = benchmark::Counter(
        static_cast<double>(blockSlots),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

using ReferenceFunction = void (*)(benchmark::State&);

// Picks one of the four compiled kernels from the runtime flags; reverse and callerFlushes play no
// part.
ReferenceFunction referenceFor(const Case& c) {
    if (c.channels == 1) {
        return c.recording ? reference<1, true> : reference<1, false>;
    }
    return c.recording ? reference<2, true> : reference<2, false>;
}

// Names the configuration, so stereo, recording and forward give stereo/rec/forward; the caller
// adds the caller-mode prefix.
std::string caseName(const Case& c) {
    return std::string(c.channels == 1 ? "mono" : "stereo") + (c.recording ? "/rec" : "/play") +
           (c.reverse ? "/reverse" : "/forward");
}

// Runs during static initialization, before BENCHMARK_MAIN's main. It registers 16 engine cases
// (channels, recording, reverse, caller mode) and 4 reference cases, each at 32, 64 and 512
// frames.
const bool registered = [] {
    for (int32_t channels : {1, 2}) {
        for (bool recording : {false, true}) {
            for (bool reverse : {false, true}) {
                for (bool callerFlushes : {true, false}) {
                    const Case c{callerFlushes, channels, recording, reverse};
                    const std::string caller = callerFlushes ? "flushing/" : "plain/";
                    benchmark::RegisterBenchmark(("audio/engine/" + caller + caseName(c)).c_str(),
                                                 engine, c)
                        ->Arg(32)
                        ->Arg(64)
                        ->Arg(512);
                }
                // The reference has no reverse mode, so it is registered once per channel count
                // and recording state, under the forward name.
                if (!reverse) {
                    const Case c{false, channels, recording, reverse};
                    benchmark::RegisterBenchmark(("audio/reference/" + caseName(c)).c_str(),
                                                 referenceFor(c))
                        ->Arg(32)
                        ->Arg(64)
                        ->Arg(512);
                }
            }
        }
    }
    return true;
}();

}  // namespace

}  // namespace kestrune

// Defines main, which runs every benchmark registered above.
BENCHMARK_MAIN();
