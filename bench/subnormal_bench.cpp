// A loop full of subnormal numbers, recorded over with silence at Feedback 0.95, beside the same
// run over normal numbers. Flushing keeps the two equally fast and leaves no subnormal behind.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "loop/looper.h"

namespace kestrune {

namespace {

constexpr int32_t kLoopSlots = 176400;
constexpr int32_t kBlock = 512;
constexpr int32_t kControlChange = 0xB0;
constexpr int32_t kSustainPedal = 64;

int64_t countSubnormals(const float* values, size_t count) {
    int64_t found = 0;
    for (size_t i = 0; i < count; ++i) {
        found += std::fpclassify(values[i]) == FP_SUBNORMAL ? 1 : 0;
    }
    return found;
}

void recordSilenceOver(benchmark::State& state, float fill) {
    Looper looper;
    looper.setGains({0.95f, 1.0f, 1.0f});
    looper.processMidiMessage(kControlChange, kSustainPedal, 127);
    looper.setRecordLevel(1.0f);
    const std::vector<float> filled(kLoopSlots, fill);
    const SavedLoop filledFromTheStart{filled, 1, 0, 0, false, false};
    std::vector<float> silence(kBlock, 0.0f);
    std::vector<float> out0(kBlock);
    std::vector<float> out1(kBlock);
    const float* ins[] = {silence.data()};
    float* outs[] = {out0.data(), out1.data()};
    const auto onePass = [&](int64_t* subnormalsOut) {
        for (int32_t done = 0; done < kLoopSlots; done += kBlock) {
            looper.processBlock(ins, outs, kBlock);
            if (subnormalsOut != nullptr) {
                *subnormalsOut += countSubnormals(out0.data(), out0.size()) +
                                  countSubnormals(out1.data(), out1.size());
            }
        }
    };
    for (auto _ : state) {
        state.PauseTiming();
        const bool restored = looper.restoreLoop(filledFromTheStart);
        state.ResumeTiming();
        if (!restored) {
            state.SkipWithError("the looper refused the loop");
            return;
        }
        onePass(nullptr);
        benchmark::ClobberMemory();
    }
    // The same pass once more, untimed, to check what it leaves in the output and the loop.
    looper.restoreLoop(filledFromTheStart);
    int64_t subnormalsLeft = 0;
    onePass(&subnormalsLeft);
    state.counters["subnormals_left"] = static_cast<double>(subnormalsLeft);
}

void BM_SubnormalLoop(benchmark::State& state) { recordSilenceOver(state, 1.0e-39f); }
void BM_NormalLoop(benchmark::State& state) { recordSilenceOver(state, 0.25f); }

}  // namespace

}  // namespace kestrune

BENCHMARK(kestrune::BM_SubnormalLoop)->Name("subnormal/loop")->Unit(benchmark::kMicrosecond);
BENCHMARK(kestrune::BM_NormalLoop)->Name("subnormal/reference")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
