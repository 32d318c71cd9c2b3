#include "fuzz/array_blocks.h"

#include <cstdlib>
#include <new>
#include <unordered_map>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRUNE_ALLOCATOR_KNOWS_SIZES 1
#endif
#endif

#ifdef KESTRUNE_ALLOCATOR_KNOWS_SIZES

#include <sanitizer/allocator_interface.h>

namespace kestrune {

size_t liveArrayBlockSize(const void* block) {
    return __sanitizer_get_ownership(block) != 0 ? __sanitizer_get_allocated_size(block) : 0;
}

}  // namespace kestrune

#else

namespace kestrune {

namespace {

// Never destroyed: blocks may still be released while the program ends.
std::unordered_map<const void*, size_t>& liveBlocks() {
    static auto* blocks = new std::unordered_map<const void*, size_t>;
    return *blocks;
}

}  // namespace

size_t liveArrayBlockSize(const void* block) {
    const auto found = liveBlocks().find(block);
    return found != liveBlocks().end() ? found->second : 0;
}

}  // namespace kestrune

// The replacements. The C++ runtime's own operator new and new[] take their memory from malloc,
// so the array delete below, which releases with free, serves every array new in the program;
// only the blocks of the nothrow form are recorded.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block != nullptr) {
        kestrune::liveBlocks().emplace(block, size);
    }
    return block;
}

void operator delete[](void* block) noexcept {
    if (block != nullptr) {
        kestrune::liveBlocks().erase(block);
        std::free(block);
    }
}

void operator delete[](void* block, std::size_t) noexcept { operator delete[](block); }

#endif
