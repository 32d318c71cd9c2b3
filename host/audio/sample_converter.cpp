#include "host/audio/sample_converter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

namespace kestrune {

namespace {

// A float is not finite when its exponent bits are all ones.
constexpr uint32_t kExponentBits = 0x7F800000u;

// True when any sample is NaN or infinite: one branch-free pass, which the compiler vectorises,
// so that the usual case (none) costs little.
bool anyNonFinite(std::span<const float> samples) {
    uint32_t found = 0;
    for (const float sample : samples) {
        found |= static_cast<uint32_t>((std::bit_cast<uint32_t>(sample) & kExponentBits) ==
                                       kExponentBits);
    }
    return found != 0;
}

}  // namespace

SampleConverter::SampleConverter(SampleType samples)
    : bits(bitsOf(samples)), dithered(samples == SampleType::pcm16) {}

void SampleConverter::clean(std::span<float> samples) {
    counts.samples += static_cast<int64_t>(samples.size());
    if (!counts.sound) {
        counts.sound = std::any_of(samples.begin(), samples.end(),
                                   [](float sample) { return sample != 0.0f; });
    }
    if (!anyNonFinite(samples)) {
        return;
    }
    for (float& sample : samples) {
        if (!std::isfinite(sample)) {
            sample = 0.0f;
            ++counts.nonFinite;
        }
    }
}

// Triangular noise of one step's width either side: the sum of two uniform values.
float SampleConverter::nextDither() {
    const auto uniform = [this] {
        randomState ^= randomState << 13;
        randomState ^= randomState >> 17;
        randomState ^= randomState << 5;
        return static_cast<float>(randomState >> 8) / 16777216.0f;
    };
    return uniform() + uniform() - 1.0f;
}

void SampleConverter::toIntegers(std::span<const float> samples, std::span<int32_t> out) {
    const auto fullScale = static_cast<float>(int64_t{1} << (bits - 1));
    const double highest = fullScale - 1.0;
    const int shift = 32 - bits;
    for (size_t i = 0; i < samples.size(); ++i) {
        const float sample = samples[i];
        const float magnitude = std::abs(sample);
        counts.peak = std::max(counts.peak, magnitude);
        counts.clipped += magnitude > 1.0f ? 1 : 0;
        const float scaled = sample * fullScale + (dithered ? nextDither() : 0.0f);
        const double level = std::clamp(static_cast<double>(std::nearbyint(scaled)),
                                        -static_cast<double>(fullScale), highest);
        out[i] = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(level)) << shift);
    }
}

std::string decibelsFullScale(float peak) {
    char text[32];
    std::snprintf(text, sizeof text, "%+.1f dBFS", 20.0 * std::log10(static_cast<double>(peak)));
    return text;
}

}  // namespace kestrune
