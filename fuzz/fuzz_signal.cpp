/*
 * Fills one channel's samples with a shape picked by the next input byte. Each shape then reads
 * its own parameters from the same FuzzInput, so the number of bytes consumed depends on the
 * shape. Noise comes from a small xorshift generator seeded from two input bytes, so the same
 * input always gives the same samples.
 */
#include "fuzz/fuzz_signal.h"

#include <algorithm>

namespace kestrune {

namespace {

enum class Shape : uint8_t { Silence, Constant, Noise, SpikedNoise, Impulse, Count };

class Noise {
public:
    // The +1 keeps a seed of 0 from giving a zero state, which xorshift would never leave.
    explicit Noise(uint16_t seed) : state(seed + 1u) {}
    // Xorshift with shifts 13, 17 and 5 on 32 bits.
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Uniform in [-1, 1).
    float sample() { return static_cast<float>(next() >> 8) / 8388608.0f - 1.0f; }

private:
    uint32_t state;
};

void fillNoise(FuzzInput& input, float* samples, int32_t frames) {
    Noise noise(input.uint16());
    const float gain = input.float32();
    for (int32_t i = 0; i < frames; ++i) {
        samples[i] = gain * noise.sample();
    }
}

// Noise in which about one sample in `spacing` is a value no host should send.
void fillSpikedNoise(FuzzInput& input, float* samples, int32_t frames) {
    Noise noise(input.uint16());
    // A byte of 0 gives a spacing of 1, which makes every sample special. A byte of 255 gives one
    // sample in 256.
    const uint32_t spacing = input.byte() + 1u;
    for (int32_t i = 0; i < frames; ++i) {
        const uint32_t draw = noise.next();
        // The draw that decides whether a sample is special also picks which special value it is,
        // through its upper bits.
        samples[i] = draw % spacing == 0 ? specialFloat(draw >> 16) : noise.sample();
    }
}

void fillImpulse(FuzzInput& input, float* samples, int32_t frames) {
    const uint16_t at = input.uint16();
    const float value = input.float32();
    std::fill(samples, samples + frames, 0.0f);
    // A position at or past the end of the block leaves the block silent.
    if (at < frames) {
        samples[at] = value;
    }
}

}  // namespace

void fillSignal(FuzzInput& input, float* samples, int32_t frames) {
    // The byte is taken modulo 5, so Count is never reached.
    switch (static_cast<Shape>(input.byte() % static_cast<uint8_t>(Shape::Count))) {
    case Shape::Silence: std::fill(samples, samples + frames, 0.0f); break;
    case Shape::Constant: std::fill(samples, samples + frames, input.float32()); break;
    case Shape::Noise: fillNoise(input, samples, frames); break;
    case Shape::SpikedNoise: fillSpikedNoise(input, samples, frames); break;
    case Shape::Impulse: fillImpulse(input, samples, frames); break;
    case Shape::Count: break;
    }
}

}  // namespace kestrune
