// Flushes subnormal numbers to zero while it lives and gives the caller back its own
// floating-point mode afterwards. A loop that decays through feedback passes through
// subnormal values, which are many times slower to compute with on x86.
#pragma once

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>

#include <limits>
#endif

namespace kestrune {

#if defined(__SSE__) || defined(_M_X64)

class DenormalGuard {
public:
    // Reads the caller's mode from the mode register. Writing the register is slow next to a short
    // block: the guard writes it only when the caller (unlike many hosts on their audio thread)
    // does not flush already, and then writes the caller's mode back when it ends.
    DenormalGuard() { switchUnlessFlushing(); }

    // The same for a caller that calls again and again, and whose mode seldom changes:
    // `callerFlushed` is what this caller's last guard found, and this guard's finding goes back
    // into it. It picks the cheaper way to find out, and never skips finding out.
    explicit DenormalGuard(bool& callerFlushed) {
        if (callerFlushed && flushesByArithmetic()) {
            return;
        }
        switchUnlessFlushing();
        callerFlushed = !switched;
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

    // The one decision: a caller flushes when it flushes both subnormal results and inputs.
    void switchUnlessFlushing() {
        saved = _mm_getcsr();
        switched = (saved & kFlush) != kFlush;
        if (switched) {
            _mm_setcsr(saved | kFlush);
        }
    }

    // Whether the caller flushes, found by two multiplications rather than by reading the mode
    // register, which on some processors costs as much as the samples of a short block: the
    // smallest normal number halved is zero only when results are flushed, the smallest subnormal
    // number scaled up to a normal one only when inputs are. Cheap when the caller flushes; when
    // it does not, the subnormal result takes a slow microcode assist (and a subnormal input a
    // slower one, so that test comes second). Where the compiler offers no way to hide a value
    // from it, the register is read.
    static bool flushesByArithmetic() {
#if defined(__GNUC__)
        float smallestNormal = std::numeric_limits<float>::min();
        // Opaque to the compiler, so that the product is computed here, in the caller's mode.
        asm volatile("" : "+x"(smallestNormal));
        if (smallestNormal * 0.5f != 0.0f) {
            return false;
        }
        float smallestSubnormal = std::numeric_limits<float>::denorm_min();
        asm volatile("" : "+x"(smallestSubnormal));
        return smallestSubnormal * 0x1p24f == 0.0f;
#else
        return (_mm_getcsr() & kFlush) == kFlush;
#endif
    }

    bool switched = false;
    unsigned saved = 0;
};
#else
class DenormalGuard {
public:
    DenormalGuard() = default;
    explicit DenormalGuard(bool&) {}
};
#endif

}  // namespace kestrune
