// The buffers a test host wires an edition's ports to: the three controls, at their defaults,
// and two audio inputs and two outputs of up to `frames` frames each.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace kestrune::lv2_test {

struct PortBuffers {
    explicit PortBuffers(size_t frames)
        : inputs{std::vector<float>(frames), std::vector<float>(frames)},
          outputs{std::vector<float>(frames), std::vector<float>(frames)} {}

    std::array<float, 3> controls{0.95f, 1.0f, 0.0f};  // feedback, loop mix, dry mix
    std::array<std::vector<float>, 2> inputs;
    std::array<std::vector<float>, 2> outputs;
};

}  // namespace kestrune::lv2_test
