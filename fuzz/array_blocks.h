// The size of each live block that `new (std::nothrow) T[n]` gave, which is how the looper
// allocates its loop buffers. AddressSanitizer's allocator knows it for every block; a fuzz build
// without it (UndefinedBehaviorSanitizer only, for speed) records it here, so that both builds
// check that the loop buffer is one live block of exactly loopLength slots.
#pragma once

#include <cstddef>

namespace kestrune {

// The size in bytes of the live block that starts at `block`, or 0 when no such block is live.
size_t liveArrayBlockSize(const void* block);

}  // namespace kestrune
