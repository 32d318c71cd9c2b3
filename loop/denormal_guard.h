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

    // Whether the caller flushes, found by arithmetic rather than by reading the mode register,
    // which on some processors costs as much as the samples of a short block: in one vector
    // multiplication, the smallest normal number halved is zero only when results are flushed,
    // and the smallest subnormal number scaled up to a normal one only when inputs are. Cheap
    // when the caller flushes, which is when the guard asks (a caller that did not flush at its
    // last block has the register read); otherwise the subnormal lanes take a slow microcode
    // assist. Where the compiler offers no way to hide a value from it, the register is read.
    static bool flushesByArithmetic() {
#if defined(__GNUC__)
        __m128 probes = _mm_setr_ps(std::numeric_limits<float>::min(),
                                    std::numeric_limits<float>::denorm_min(), 0.0f, 0.0f);
        // Opaque to the compiler, so that the products are computed here, in the caller's mode.
        asm volatile("" : "+x"(probes));
        const __m128 scaled = _mm_mul_ps(probes, _mm_setr_ps(0.5f, 0x1p24f, 0.0f, 0.0f));
        return _mm_movemask_ps(_mm_cmpeq_ps(scaled, _mm_setzero_ps())) == 0xF;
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
