// An instance of each LV2 edition of the looper, made once through lv2_descriptor as a host
// makes it, for fuzz targets that reset it before each input.
#pragma once

#include <lv2/core/lv2.h>

#include <array>
#include <cstddef>

#include "tests/lv2/urid_map.h"

namespace kestrune {

// An instance of each edition, made once and reset before each input (making one costs its loop
// buffers: tens of milliseconds under AddressSanitizer).
class Lv2Instances {
public:
    Lv2Instances();
    ~Lv2Instances();
    Lv2Instances(const Lv2Instances&) = delete;
    Lv2Instances& operator=(const Lv2Instances&) = delete;

    lv2_test::UridMap& urids() { return map; }
    lv2_test::CapturingLog& log() { return messages; }
    // The edition's instance, as a new one is; the stereo edition's when `stereo`.
    LV2_Handle fresh(bool stereo);
    // The same with a silent loop of kShortLoop slots instead of the new loop's four seconds:
    // every save and restore copies the whole loop several times, and a short loop keeps an
    // input that saves many times fast. The commands still make loops of any length.
    LV2_Handle withShortLoop(bool stereo);
    static constexpr size_t kShortLoop = 4096;
    const LV2_Descriptor& descriptor(bool stereo) const { return *descriptors[stereo ? 1 : 0]; }

private:
    lv2_test::UridMap map;
    lv2_test::CapturingLog messages;
    std::array<const LV2_Descriptor*, 2> descriptors;
    std::array<LV2_Handle, 2> handles{};
};

}  // namespace kestrune
