/*
 * Replaces the global operator new and delete so that allocations made between
 * allocation_counter::start and stop are counted. Every form of new goes through tryAllocate,
 * which counts the call and takes memory from malloc, and every form of delete hands it back with
 * free. The on/off switch and the count are atomics, so threads that allocate during counting do
 * not race on them.
 */
#include "tests/host/support/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* tryAllocate(std::size_t size) noexcept {
    if (counting.load()) {
        ++allocations;
    }
    // A request for zero bytes still asks for one byte, so that a successful new never returns
    // null.
    return std::malloc(size == 0 ? 1 : size);
}

void* allocate(std::size_t size) {
    if (void* memory = tryAllocate(size)) {
        return memory;
    }
    // The throwing forms report failure with bad_alloc, while the nothrow forms return malloc's
    // null.
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }

void* operator new[](std::size_t size) { return allocate(size); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return tryAllocate(size); }

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return tryAllocate(size); }

void operator delete(void* memory) noexcept { std::free(memory); }

void operator delete[](void* memory) noexcept { std::free(memory); }

void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace kestrune {

namespace allocation_counter {

void start() {
    // Each start resets the count to zero before counting is switched on.
    allocations = 0;
    counting = true;
}

long stop() {
    counting = false;
    return allocations.load();
}

}  // namespace allocation_counter

}  // namespace kestrune
