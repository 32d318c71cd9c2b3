// Who the loop effect is to a host: the unique identifier that hosts file it under and that a
// render recognises it by, its names and its version.
#pragma once

#include <cstdint>

#include "frame/vst2.h"

namespace kestrune {

inline constexpr int32_t kLoopUniqueId = fourCharCode('W', 'v', 'M', 'h');
inline constexpr char kLoopEffectName[] = "KestruneVST vTavix";
inline constexpr char kLoopVendorName[] = "Kestrune Lab";
inline constexpr char kLoopProductName[] = "KestruneVST Tavix Version";
inline constexpr int32_t kLoopVendorVersion = 1;

}  // namespace kestrune
