// Makes the calling thread flush subnormal numbers to zero, in results (flush-to-zero) and in
// operands (denormals-are-zero), as hosts do on the threads that call plug-ins: a plug-in whose
// own guard finds the mode set then leaves the mode register alone, and one without such a guard
// does not slow down many times over on a decaying signal. Only those two bits change; the
// rounding mode and the exception masks stay the caller's.
#pragma once

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace kestrune {

#if defined(__SSE__) || defined(_M_X64)

// Sets the mode for the rest of the thread's life (an audio thread that runs plug-ins only).
inline void flushDenormalsOnThisThread() {
    constexpr unsigned kFlushToZero = 0x8000;
    constexpr unsigned kDenormalsAreZero = 0x0040;
    _mm_setcsr(_mm_getcsr() | kFlushToZero | kDenormalsAreZero);
}

// Sets the mode while it lives and gives the thread back its own mode afterwards (a thread that
// goes on to do other work once the plug-in calls are done).
class FlushDenormals {
public:
    FlushDenormals() : saved(_mm_getcsr()) { flushDenormalsOnThisThread(); }
    ~FlushDenormals() { _mm_setcsr(saved); }
    FlushDenormals(const FlushDenormals&) = delete;
    FlushDenormals& operator=(const FlushDenormals&) = delete;

private:
    unsigned saved;
};

#else

inline void flushDenormalsOnThisThread() {}

class FlushDenormals {};

#endif

}  // namespace kestrune
