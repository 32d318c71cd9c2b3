// Where a host's sample arrays lie against each other. The audio path is defined frame by frame:
// each channel's input sample is read before that channel's output sample is written. A run that
// takes several frames at a time gives the same results only when no array it writes lies over
// one it still has to read; hosts may hand a block the same array as an input and an output.
#pragma once

#include <cstdint>

namespace kestrune {

// Whether two arrays of `frames` samples share no sample.
inline bool apart(const float* a, const float* b, int32_t frames) {
    const auto x = reinterpret_cast<uintptr_t>(a);
    const auto y = reinterpret_cast<uintptr_t>(b);
    const auto bytes = static_cast<uintptr_t>(frames) * sizeof(float);
    return x + bytes <= y || y + bytes <= x;
}

// How a block's two outputs lie against its inputs and each other.
enum class ArrayLayout {
    // No output shares a sample with an input or with the other output: the inputs survive the
    // whole block, and any order of work gives the same results.
    Apart,
    // Each output is its own channel's input or apart from it, and apart from everything else:
    // work that reads a stretch of frames before it writes them gives what frame order gives.
    InPlace,
    // Any other overlap: only frame order gives the block's results.
    Tangled,
};

// The layout of a block's arrays; `in1` is null in mono, where output 1 only takes a copy of
// output 0.
inline ArrayLayout layoutOf(const float* in0, const float* in1, const float* out0,
                            const float* out1, int32_t frames) {
    const auto apartFrom = [frames](const float* out, const float* in) {
        return in == nullptr || apart(out, in, frames);
    };
    if (!apart(out0, out1, frames) || !apartFrom(out0, in1) || !apartFrom(out1, in0)) {
        return ArrayLayout::Tangled;
    }
    const bool first = apart(out0, in0, frames);
    const bool second = apartFrom(out1, in1);
    if (first && second) {
        return ArrayLayout::Apart;
    }
    const bool eachInPlaceOrApart = (first || out0 == in0) && (second || out1 == in1);
    return eachInPlaceOrApart ? ArrayLayout::InPlace : ArrayLayout::Tangled;
}

}  // namespace kestrune
