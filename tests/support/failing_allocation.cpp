/*
 * Replaces the nothrow forms of operator new and new[] so a test can make them return null.
 * AllocationBudget sets a shared countdown, and its destructor puts back -1, which means no limit.
 * With 2 left, two allocations succeed (2, 1, then 0) and the third returns null without
 * allocating. A bad_alloc from the underlying throwing allocation also becomes null.
 */
#include "tests/support/failing_allocation.h"

#include <cstdlib>
#include <new>

namespace kestrune {

namespace {

// Counts down the non-throwing allocations that may still succeed; -1 lets all of them succeed.
int allocationsLeft = -1;

void* allocateOrFail(std::size_t size, bool array) {
    if (allocationsLeft == 0) {
        return nullptr;
    }
    if (allocationsLeft > 0) {
        --allocationsLeft;
    }
    try {
        return array ? ::operator new[](size) : ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

AllocationBudget::AllocationBudget(int succeeding) { allocationsLeft = succeeding; }

AllocationBudget::~AllocationBudget() { allocationsLeft = -1; }

}  // namespace kestrune

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return kestrune::allocateOrFail(size, false);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return kestrune::allocateOrFail(size, true);
}
