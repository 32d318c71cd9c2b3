// Each reshaping command at the stereo size limit, beside a memcpy of as many bytes as the
// command's result holds: a command stalls the host's audio thread for as long as it runs.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "loop/looper.h"

namespace kestrune {

namespace {

// Slots at the stereo size limit; every starting and result length in the table is this or half of
// it.
constexpr int32_t kLimit = 2 * 352800;  // stereo
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kControlChange = 0xB0;

// One benchmark: the MIDI message to send, the stereo loop length it starts from, whether that
// loop starts at half speed, and the loop length expected afterwards.
struct Command {
    std::string name;
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
    int32_t startSlots;
    bool halfSpeed;
    int32_t resultSlots;
};

// Built once, on the first call, as a function-local static; registration reads it.
const std::vector<Command>& commands() {
    static const std::vector<Command> all = {
        {"half-speed-stretch", kNoteOn, 55, 100, kLimit / 2, false, kLimit},
        {"half-speed-halve", kNoteOn, 55, 100, kLimit, true, kLimit / 2},
        {"fold", kNoteOn, 82, 100, kLimit, false, kLimit / 2},
        {"double", kNoteOn, 84, 100, kLimit / 2, false, kLimit},
        {"mirror", kNoteOn, 87, 100, kLimit / 2, false, kLimit},
        {"add-reverse", kNoteOn, 91, 100, kLimit, false, kLimit},
        {"loop-length", kControlChange, 127, 8, kLimit, false, kLimit},
        {"clear", kNoteOn, 36, 100, kLimit, false, kLimit},
    };
    return all;
}

// Each iteration restores the starting loop with timing paused, so only the command itself is
// measured and every run starts from the same state.
void runCommand(benchmark::State& state, const Command& command) {
    Looper looper;
    const std::vector<float> start(static_cast<size_t>(command.startSlots), 0.25f);
    const SavedLoop stereoStart{start, 2, 0, 0, false, command.halfSpeed};
    for (auto _ : state) {
        state.PauseTiming();
        const bool restored = looper.restoreLoop(stereoStart);
        state.ResumeTiming();
        if (!restored) {
            state.SkipWithError("the looper refused the starting loop");
            return;
        }
        looper.processMidiMessage(command.status, command.data1, command.data2);
        benchmark::ClobberMemory();
    }
    // Checked once, after timing, on the last iteration's result. For example, fold must turn
    // 705600 slots into 352800, or the benchmark is marked as errored.
    if (looper.loopLength() != command.resultSlots) {
        state.SkipWithError(("unexpected length " + std::to_string(looper.loopLength())).c_str());
    }
}

// The baseline copies slots floats; kLimit gives 705600 * 4 = 2822400 bytes.
void runMemcpy(benchmark::State& state, int32_t slots) {
    std::vector<float> from(static_cast<size_t>(slots), 0.25f);
    std::vector<float> to(static_cast<size_t>(slots), 0.0f);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(float));
        // DoNotOptimize and ClobberMemory keep the copy from being removed as dead code.
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

const bool registered = [] {
    for (const Command& command : commands()) {
        benchmark::RegisterBenchmark(
            ("command/" + command.name + "/" + std::to_string(command.resultSlots)).c_str(),
            runCommand, command)
            ->Unit(benchmark::kMicrosecond);
    }
    // Copies both result sizes used in the table, so each command can be set beside a memcpy of
    // the same length.
    for (int32_t slots : {kLimit / 2, kLimit}) {
        benchmark::RegisterBenchmark(("command/memcpy/" + std::to_string(slots)).c_str(), runMemcpy,
                                     slots)
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

}  // namespace

}  // namespace kestrune

BENCHMARK_MAIN();
