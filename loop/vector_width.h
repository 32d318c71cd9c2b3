// Which vectors the audio path works with. On x86-64 processors with AVX2 the steady runs take
// eight samples at a time instead of four, which halves the instructions of the loops that most
// blocks spend their time in. The results are the same bit for bit: the same operations in the
// same order on each sample, and never a fused multiply-add.
#pragma once

// Whether this build has the wide kernels at all: GCC builds for x86-64 do. Windows builds do not:
// their compiler does not align the stack for spilled 32-byte vectors there. Clang builds do not:
// clang will not inline the mixing rule, written once for any width, into a function compiled for
// AVX2.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(_WIN32)
#define KESTRUNE_WIDE_KERNELS 1
// A function compiled for AVX2; it may run only when wideVectors() is true.
#define KESTRUNE_WIDE_KERNEL gnu::noinline, gnu::target("avx2")
// A piece of such a function, inlined into it.
#define KESTRUNE_WIDE_PIECE gnu::always_inline, gnu::target("avx2")
#else
#define KESTRUNE_WIDE_KERNELS 0
#endif

namespace kestrune {

// True when the audio path uses the wide kernels: from the start on, when the processor has AVX2.
bool wideVectors();

// Turns the wide kernels off or (where the processor has them) on again for the loopers made
// after the call; tests use it to run both kinds. Returns whether they are on now.
bool useWideVectors(bool wanted);

}  // namespace kestrune
