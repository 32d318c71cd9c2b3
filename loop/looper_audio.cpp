// The audio path: plays the loop under the dry signal and overdubs the input into it.
//
// Each frame follows the same rule, but most frames need neither a wrap of the position nor a
// step of the record level. The block is therefore cut into steady runs, which stay inside the
// buffer with a constant level and compile to tight loops, and single frames that wrap or ramp,
// which take the general path. Both give the same results bit for bit. Most blocks are one steady
// run, which processBlock starts with as little work as it can: the fixed cost of a call weighs
// on the short blocks that live hosts use.
//
// Every sample is checked for being finite inside the runs. Scanning a block first and running
// unchecked when it is clean was measured and costs more: the check adds three vector operations
// per four samples to a loop that mostly waits on loads and stores, while a scan loads every
// sample once more and costs as much again even with AVX2 (the README's benchmarks section). A
// block that only plays, which leaves the loop as it was, goes first without the check and is
// played again checked only when its outputs show a sample that is not finite (unchecked_play.h).
// The rule itself is written once, in mixing_rule.h; the runs here differ only in the order in
// which they visit the slots.
//
// Where the processor has AVX2 (vector_width.h), the steady runs take eight samples a vector
// instead of four: kernels compiled for AVX2 with the same rule, chosen per looper when it is
// made. The same operations on each sample in the same order, never fused: the same bits.
#include <algorithm>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "loop/denormal_guard.h"
#include "loop/looper.h"
#include "loop/mixing_rule.h"
#include "loop/sample_arrays.h"
#include "loop/unchecked_play.h"
#include "loop/vector_width.h"
#include "loop/wide_slots.h"

namespace kestrune {

namespace {

using mixing::finiteOrZero;

constexpr float kRampStep = 0.005f;

// A steady run takes the host's arrays from the run's first frame on (in1 is unused in mono), the
// gains and the record level as separate values, which the calling convention keeps in registers:
// a record built for the call and read back at once would stall it.
using SteadyRun = void (*)(float* loop, const float* in0, const float* in1, float* out0,
                           float* out1, int32_t frames, float feedback, float loopMix, float dryMix,
                           float level);

// One slot at a constant record level: answers what the output hears of it and, when Write, writes
// the overdub into it.
template <bool Write>
inline float mixSlot(float& slot, float input, float feedback, float loopMix, float dryMix,
                     float level) {
    const float x = finiteOrZero(input);
    const float old = slot;
    if constexpr (Write) {
        slot = mixing::overdubbed(old, x, feedback, level);
    }
    return mixing::played(old, x, loopMix, dryMix);
}

// `frames` frames from slot `loop` on, stepping forward or backward, with a constant record level.
// Each kind of run is a function of its own, so that its loop has the registers to itself.
template <int Channels, bool Reverse, bool Write>
[[gnu::always_inline]] inline void steadyFrames(float* loop, const float* in0, const float* in1,
                                                float* out0, float* out1, int32_t frames,
                                                float feedback, float loopMix, float dryMix,
                                                float level) {
    const float* const in[] = {in0, in1};
    float* const out[] = {out0, out1};
    for (int32_t j = 0; j < frames; ++j) {
        for (int ch = 0; ch < Channels; ++ch) {
            const int32_t k = j * Channels + ch;
            out[ch][j] = mixSlot<Write>(Reverse ? loop[-k] : loop[k], in[ch][j], feedback, loopMix,
                                        dryMix, level);
        }
        if constexpr (Channels == 1) {
            out1[j] = out0[j];
        }
    }
}

template <int Channels, bool Reverse, bool Write>
[[gnu::noinline]] void steadyRun(float* loop, const float* in0, const float* in1, float* out0,
                                 float* out1, int32_t frames, float feedback, float loopMix,
                                 float dryMix, float level) {
    steadyFrames<Channels, Reverse, Write>(loop, in0, in1, out0, out1, frames, feedback, loopMix,
                                           dryMix, level);
}

#if KESTRUNE_WIDE_KERNELS
// The same, eight samples a vector.
template <int Channels, bool Reverse, bool Write>
[[KESTRUNE_WIDE_KERNEL]] void wideSteadyRun(float* loop, const float* in0, const float* in1,
                                            float* out0, float* out1, int32_t frames,
                                            float feedback, float loopMix, float dryMix,
                                            float level) {
    steadyFrames<Channels, Reverse, Write>(loop, in0, in1, out0, out1, frames, feedback, loopMix,
                                           dryMix, level);
}
#endif

// Backwards in stereo, frame j takes slots -2j (channel 0) and -2j-1 (channel 1). Walking the same
// slots upwards from the lowest one touches each slot and each sample once, as the frame order
// does, but in a shape the compiler can vectorise (it reverses each vector of samples).
template <bool Write>
[[gnu::always_inline]] inline void stereoReverseUpwards(float* loop, const float* in0,
                                                        const float* in1, float* out0, float* out1,
                                                        int32_t frames, float feedback,
                                                        float loopMix, float dryMix, float level) {
    const float* const in[] = {in0, in1};
    float* const out[] = {out0, out1};
    float* const lowest = loop - (2 * frames - 1);
    const int32_t last = frames - 1;
    for (int32_t m = 0; m < frames; ++m) {
        for (int ch = 0; ch < 2; ++ch) {
            out[ch][last - m] = mixSlot<Write>(lowest[2 * m + 1 - ch], in[ch][last - m], feedback,
                                               loopMix, dryMix, level);
        }
    }
}

#if defined(__SSE2__) || defined(_M_X64)

// Backwards in stereo, four frames at a time in frame order: frames j to j+3 hold the eight
// slots below slot -2j, channel 1 lowest. One shuffle takes a channel's four slots out of them in
// frame order, as going forwards does; the rule is the same, so are the results. Four frames at a
// time read before they write, which frame order matches unless the arrays are tangled.
template <bool Write>
[[gnu::noinline]] void steadyRunStereoReverse(float* loop, const float* in0, const float* in1,
                                              float* out0, float* out1, int32_t frames,
                                              float feedback, float loopMix, float dryMix,
                                              float level) {
    if (layoutOf(in0, in1, out0, out1, frames) == ArrayLayout::Tangled) {
        stereoReverseUpwards<Write>(loop, in0, in1, out0, out1, frames, feedback, loopMix, dryMix,
                                    level);
        return;
    }
    const __m128 loopGain = _mm_set1_ps(loopMix);
    const __m128 dryGain = _mm_set1_ps(dryMix);
    const __m128 keep = _mm_set1_ps(feedback);
    const __m128 write = _mm_set1_ps(level);
    int32_t j = 0;
    for (; j + 4 <= frames; j += 4) {
        float* const slots = loop - 2 * j - 7;
        const __m128 low = _mm_loadu_ps(slots);       // channels 1, 0 of frame j+3, then of j+2
        const __m128 high = _mm_loadu_ps(slots + 4);  // channels 1, 0 of frame j+1, then of j
        const __m128 old0 = _mm_shuffle_ps(high, low, _MM_SHUFFLE(1, 3, 1, 3));
        const __m128 old1 = _mm_shuffle_ps(high, low, _MM_SHUFFLE(0, 2, 0, 2));
        const __m128 x0 = finiteOrZero(_mm_loadu_ps(in0 + j));
        const __m128 x1 = finiteOrZero(_mm_loadu_ps(in1 + j));
        _mm_storeu_ps(out0 + j, mixing::played(old0, x0, loopGain, dryGain));
        _mm_storeu_ps(out1 + j, mixing::played(old1, x1, loopGain, dryGain));
        if constexpr (Write) {
            const __m128 new0 = mixing::overdubbed(old0, x0, keep, write);
            const __m128 new1 = mixing::overdubbed(old1, x1, keep, write);
            // Channels 1, 0 of frames j, j+1 and of j+2, j+3; each pair of frames goes back
            // with the later frame lower.
            const __m128 early = _mm_unpacklo_ps(new1, new0);
            const __m128 late = _mm_unpackhi_ps(new1, new0);
            _mm_storeu_ps(slots, _mm_shuffle_ps(late, late, _MM_SHUFFLE(1, 0, 3, 2)));
            _mm_storeu_ps(slots + 4, _mm_shuffle_ps(early, early, _MM_SHUFFLE(1, 0, 3, 2)));
        }
    }
    for (; j < frames; ++j) {
        float* const pair = loop - 2 * j - 1;  // channel 1, then channel 0
        out0[j] = mixSlot<Write>(pair[1], in0[j], feedback, loopMix, dryMix, level);
        out1[j] = mixSlot<Write>(pair[0], in1[j], feedback, loopMix, dryMix, level);
    }
}

#else

template <bool Write>
[[gnu::noinline]] void steadyRunStereoReverse(float* loop, const float* in0, const float* in1,
                                              float* out0, float* out1, int32_t frames,
                                              float feedback, float loopMix, float dryMix,
                                              float level) {
    stereoReverseUpwards<Write>(loop, in0, in1, out0, out1, frames, feedback, loopMix, dryMix,
                                level);
}

#endif

#if KESTRUNE_WIDE_KERNELS

// Stereo with eight samples a vector, forwards or backwards. Eight frames at a time read before
// they write, which frame order matches unless the arrays are tangled; then frame order it is.
// The last frames, fewer than eight, take the run of four samples a vector.
template <bool Reverse, bool Write>
[[KESTRUNE_WIDE_KERNEL]] void wideSteadyRunStereo(float* loop, const float* in0, const float* in1,
                                                  float* out0, float* out1, int32_t frames,
                                                  float feedback, float loopMix, float dryMix,
                                                  float level) {
    if (layoutOf(in0, in1, out0, out1, frames) == ArrayLayout::Tangled) {
        if constexpr (Reverse) {
            stereoReverseUpwards<Write>(loop, in0, in1, out0, out1, frames, feedback, loopMix,
                                        dryMix, level);
        } else {
            steadyFrames<2, false, Write>(loop, in0, in1, out0, out1, frames, feedback, loopMix,
                                          dryMix, level);
        }
        return;
    }
    const __m256 loopGain = _mm256_set1_ps(loopMix);
    const __m256 dryGain = _mm256_set1_ps(dryMix);
    const __m256 keep = _mm256_set1_ps(feedback);
    const __m256 write = _mm256_set1_ps(level);
    int32_t j = 0;
    for (; j + 8 <= frames; j += 8) {
        const auto [old0, old1] = loadStereoSlots<Reverse>(loop, j);
        const __m256 x0 = finiteOrZero(_mm256_loadu_ps(in0 + j));
        const __m256 x1 = finiteOrZero(_mm256_loadu_ps(in1 + j));
        _mm256_storeu_ps(out0 + j, mixing::played(old0, x0, loopGain, dryGain));
        _mm256_storeu_ps(out1 + j, mixing::played(old1, x1, loopGain, dryGain));
        if constexpr (Write) {
            storeStereoSlots<Reverse>(loop, j, mixing::overdubbed(old0, x0, keep, write),
                                      mixing::overdubbed(old1, x1, keep, write));
        }
    }
    if (j < frames) {
        float* const rest = Reverse ? loop - 2 * j : loop + 2 * j;
        if constexpr (Reverse) {
            steadyRunStereoReverse<Write>(rest, in0 + j, in1 + j, out0 + j, out1 + j, frames - j,
                                          feedback, loopMix, dryMix, level);
        } else {
            steadyRun<2, false, Write>(rest, in0 + j, in1 + j, out0 + j, out1 + j, frames - j,
                                       feedback, loopMix, dryMix, level);
        }
    }
}

#endif

// Indexed by [channels - 1][reverse][recording].
using SteadyRuns = SteadyRun[2][2][2];
constexpr SteadyRuns kSteadyRuns = {
    {{steadyRun<1, false, false>, steadyRun<1, false, true>},
     {steadyRun<1, true, false>, steadyRun<1, true, true>}},
    {{steadyRun<2, false, false>, steadyRun<2, false, true>},
     {steadyRunStereoReverse<false>, steadyRunStereoReverse<true>}},
};

#if KESTRUNE_WIDE_KERNELS
constexpr SteadyRuns kWideSteadyRuns = {
    {{wideSteadyRun<1, false, false>, wideSteadyRun<1, false, true>},
     {wideSteadyRun<1, true, false>, wideSteadyRun<1, true, true>}},
    {{wideSteadyRunStereo<false, false>, wideSteadyRunStereo<false, true>},
     {wideSteadyRunStereo<true, false>, wideSteadyRunStereo<true, true>}},
};
#endif

const SteadyRuns& steadyRuns(bool wide) {
#if KESTRUNE_WIDE_KERNELS
    if (wide) {
        return kWideSteadyRuns;
    }
#else
    (void)wide;
#endif
    return kSteadyRuns;
}

// The loop state that one block reads and advances.
struct BlockState {
    bool wide;
    float* loop;
    int32_t length;
    int32_t channels;
    bool reverse;
    bool recording;
    int32_t position;
    float level;
};

// Whether the level stays where it is: full while recording, silent after the fade.
bool levelSteady(bool recording, float level) { return recording ? level >= 1.0f : level <= 0.0f; }

// Frames from `position` on before the position wraps.
int32_t framesAhead(int32_t position, int32_t length, int32_t channels, bool reverse) {
    const int32_t slotsAhead = reverse ? position + 1 : length - position;
    return channels == 1 ? slotsAhead : slotsAhead / 2;
}

int32_t wrapped(int32_t position, int32_t length) {
    return position == length ? 0 : (position < 0 ? length - 1 : position);
}

// Runs `frames` frames from the block's frame `first` on and advances the position past them.
void runSteady(BlockState& s, const LoopGains& gains, const float* const* inputs,
               float* const* outputs, int32_t first, int32_t frames) {
    steadyRuns(s.wide)[s.channels - 1][s.reverse][s.recording](
        s.loop + s.position, inputs[0] + first, s.channels == 2 ? inputs[1] + first : nullptr,
        outputs[0] + first, outputs[1] + first, frames, gains.feedback, gains.loopMix, gains.dryMix,
        s.level);
    s.position = wrapped(s.position + (s.reverse ? -1 : 1) * frames * s.channels, s.length);
}

// One frame that ramps the level or wraps the position, slot by slot. The level steps once a
// frame, at channel 0; while it fades out, only channel 0's slot is written.
void runFrame(BlockState& s, const LoopGains& gains, const float* const* inputs,
              float* const* outputs, int32_t i) {
    const int32_t step = s.reverse ? -1 : 1;
    for (int32_t ch = 0; ch < s.channels; ++ch) {
        const float x = finiteOrZero(inputs[ch][i]);
        float& slot = s.loop[s.position];
        outputs[ch][i] = mixing::played(slot, x, gains.loopMix, gains.dryMix);
        const bool rampUp = s.recording && ch == 0 && s.level < 1.0f;
        const bool fadeOut = !s.recording && ch == 0 && s.level > 0.0f;
        if (rampUp) {
            s.level += kRampStep;
        } else if (fadeOut) {
            s.level -= kRampStep;
        }
        if (s.recording || fadeOut) {
            slot = mixing::overdubbed(slot, x, gains.feedback, s.level);
        }
        s.position = wrapped(s.position + step, s.length);
    }
    if (s.channels == 1) {
        outputs[1][i] = outputs[0][i];
    }
}

// Any block: steady runs between the frames that ramp or wrap.
[[gnu::noinline]] void runBlock(BlockState& s, const LoopGains& gains, const float* const* inputs,
                                float* const* outputs, int32_t frames) {
    int32_t i = 0;
    while (i < frames) {
        const int32_t run =
            std::min(frames - i, framesAhead(s.position, s.length, s.channels, s.reverse));
        if (run > 0 && levelSteady(s.recording, s.level)) {
            runSteady(s, gains, inputs, outputs, i, run);
            i += run;
        } else {
            runFrame(s, gains, inputs, outputs, i);
            ++i;
        }
    }
}

}  // namespace

void Looper::processBlock(const float* const* inputs, float* const* outputs, int32_t frames) {
    float* const loop = state.loopBuffer.get();
    if (loop == nullptr || frames <= 0) {
        return;
    }
    // Subnormal numbers flushed to zero for the whole block, whatever path it takes.
    const DenormalGuard flushDenormals(callerFlushed);
    const LoopGains gains = working.get();
    const int32_t channels = state.channels;
    const int32_t position = state.position;
    const int32_t length = state.loopLength;
    const bool reverse = state.reverse;
    const bool recording = state.recording;
    const float level = state.recordLevel;
    if (levelSteady(recording, level) &&
        frames <= framesAhead(position, length, channels, reverse)) {
        state.position = wrapped(position + (reverse ? -frames : frames) * channels, length);
        const float* const in1 = channels == 2 ? inputs[1] : nullptr;
        if (!recording &&
            playUnchecked(wideKernels, channels, reverse, loop + position, inputs[0], in1,
                          outputs[0], outputs[1], frames, gains.loopMix, gains.dryMix)) {
            return;
        }
        steadyRuns(wideKernels)[channels - 1][reverse][recording](
            loop + position, inputs[0], in1, outputs[0], outputs[1], frames, gains.feedback,
            gains.loopMix, gains.dryMix, level);
        return;
    }
    BlockState block{wideKernels, loop, length, channels, reverse, recording, position, level};
    runBlock(block, gains, inputs, outputs, frames);
    state.position = block.position;
    state.recordLevel = block.level;
}

}  // namespace kestrune
