/*
 * Hands out the host heap's memory from the C runtime and counts it. The class operators, the
 * default allocator object and the placement operator new all end in the same Allocate and Free,
 * so one pair of counters and one planned failure cover them all. Running out of memory shows as
 * null.
 */
#include "zyl/objects/HeapOperators.h"

#include <atomic>
#include <cstdlib>

#include "zyl/objects/ObjModel.h"

namespace ZYL::Objects {
namespace {

std::atomic<std::int64_t> gLive{0};
std::atomic<std::int64_t> gAllocations{0};
// Allocations still to succeed before the one that fails; negative: none fails.
std::atomic<int> gFailAfter{-1};

// After FailAfter(2) two calls take the counter to 1 and 0, and the third takes it to -1 and
// fails; later ones succeed again. A lost exchange reloads left and retries.
bool ShouldFail() noexcept {
    int left = gFailAfter.load();
    while (left >= 0) {
        if (gFailAfter.compare_exchange_weak(left, left - 1))
            return left == 0;
    }
    return false;
}

void* Allocate(std::size_t size) noexcept {
    if (ShouldFail())
        return nullptr;
    // malloc(0) may give null, which callers would take for exhaustion.
    void* block = std::malloc(size ? size : 1);
    if (block) {
        ++gLive;
        ++gAllocations;
    }
    return block;
}

// The live count stays, as one block replaces another. On failure the old block is still valid and
// the caller's.
void* Reallocate(void* block, std::size_t size) noexcept {
    if (!block)
        return Allocate(size);
    if (ShouldFail())
        return nullptr;
    void* moved = std::realloc(block, size ? size : 1);
    if (moved)
        ++gAllocations;
    return moved;
}

void Free(void* block) noexcept {
    if (!block)
        return;
    --gLive;
    std::free(block);
}

class HostHeap final : public IMemoryAllocator {
public:
    // The qualification matters: a bare Allocate would call this member again without end.
    void* Allocate(std::size_t size) noexcept override { return Objects::Allocate(size); }
    void Free(void* block) noexcept override { Objects::Free(block); }
};

HostHeap gHostHeap;

} // namespace

void* HeapOperators::operator new(std::size_t size) noexcept {
    return Allocate(size);
}
void* HeapOperators::operator new[](std::size_t size) noexcept {
    return Allocate(size);
}
void HeapOperators::operator delete(void* block) noexcept {
    Free(block);
}
void HeapOperators::operator delete[](void* block) noexcept {
    Free(block);
}

void* HeapOperators::Resize(void* block, std::size_t size) noexcept {
    return Reallocate(block, size);
}

std::int64_t HeapOperators::LiveCount() noexcept {
    return gLive.load();
}
std::int64_t HeapOperators::AllocationCount() noexcept {
    return gAllocations.load();
}
void HeapOperators::FailAfter(int n) noexcept {
    gFailAfter.store(n < 0 ? -1 : n);
}

IMemoryAllocator* ObjModel::mDefaultAllocator = &gHostHeap;

} // namespace ZYL::Objects

void* operator new(std::size_t size, ZYL::Objects::IMemoryAllocator* allocator) noexcept {
    return allocator ? allocator->Allocate(size) : nullptr;
}

void ZYLDelete(void* block) noexcept {
    ZYL::Objects::ObjModel::mDefaultAllocator->Free(block);
}
