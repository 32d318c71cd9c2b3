// Flushes subnormal numbers to zero while it lives and gives the caller back its own
// floating-point mode afterwards. A loop that decays through feedback passes through
// subnormal values, which are many times slower to compute with on x86.
#pragma once

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace kestrune {

#if defined(__SSE__) || defined(_M_X64)

class DenormalGuard {
public:
    // Writing the mode register is slow next to a short block: the guard writes it only when the
    // caller (unlike many hosts on their audio thread) does not flush already, and then writes the
    // caller's mode back when it ends.
    DenormalGuard() : saved(_mm_getcsr()), switched(!flushes(saved)) {
        if (switched) {
            _mm_setcsr(saved | kFlush);
        }
    }
    ~DenormalGuard() {
        if (switched) {
            _mm_setcsr(saved);
        }
    }
    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;

private:
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;
    static constexpr unsigned kFlush = kFlushToZero | kDenormalsAreZero;
    static bool flushes(unsigned mode) { return (mode & kFlush) == kFlush; }

    unsigned saved;
    bool switched;
};
#else
class DenormalGuard {};
#endif

}  // namespace kestrune
