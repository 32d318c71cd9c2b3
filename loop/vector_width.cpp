/*
 * Checks once, at static initialization, whether the processor has AVX2, and keeps a relaxed
 * atomic flag that useWideVectors can clear or set again, but never set without AVX2.
 */
#include "loop/vector_width.h"

#include <atomic>

namespace kestrune {

namespace {

bool processorHasAvx2() {
#if KESTRUNE_WIDE_KERNELS
    // GCC requires this before __builtin_cpu_supports when it runs during static initialization,
    // as here.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

const bool available = processorHasAvx2();
std::atomic<bool> inUse{available};

}  // namespace

bool wideVectors() { return inUse.load(std::memory_order_relaxed); }

bool useWideVectors(bool wanted) {
    inUse.store(wanted && available, std::memory_order_relaxed);
    return wideVectors();
}

}  // namespace kestrune
