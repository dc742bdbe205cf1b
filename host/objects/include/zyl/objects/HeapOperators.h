#pragma once

#include <cstddef>
#include <cstdint>

#include "zyl/objects/Export.h"

namespace ZYL::Objects {

// A source of raw memory. The host heap is one; hosts may install others.
class ZYL_OBJECTS_API IMemoryAllocator {
public:
    // Null when the memory cannot be had; never throws.
    virtual void* Allocate(std::size_t size) noexcept = 0;
    // Takes back a block from Allocate; null is ignored.
    virtual void Free(void* block) noexcept = 0;

protected:
    ~IMemoryAllocator() = default;
};

// The host heap. Every object and string that crosses a library boundary is allocated and
// released here, so whichever library frees a block, it goes back to the heap it came from.
// The class operators are noexcept: a new-expression on a class derived from this one
// yields null instead of throwing when memory runs out.
class ZYL_OBJECTS_API HeapOperators {
public:
    static void* operator new(std::size_t size) noexcept;
    static void* operator new[](std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;
    static void operator delete[](void* block) noexcept;
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void*, void*) noexcept {}

    // Gives the block a new size, its bytes kept up to the smaller of the two sizes, and
    // returns where it now lies; a large block usually grows in place, without a copy. Null,
    // with the block untouched, when the memory cannot be had. A null block is a new one.
    // Counts as an allocation for AllocationCount and FailAfter.
    static void* Resize(void* block, std::size_t size) noexcept;

    // Blocks handed out and not yet taken back. Tests compare it before and after an
    // operation to see that nothing leaked.
    static std::int64_t LiveCount() noexcept;
    // Blocks handed out since the process started, failed attempts not included.
    static std::int64_t AllocationCount() noexcept;
    // Lets the next n allocations succeed and makes the one after them fail, once.
    // A negative n switches the failure off.
    static void FailAfter(int n) noexcept;
};

} // namespace ZYL::Objects

// The allocator-taking global form that modules use for their own global operator new.
ZYL_OBJECTS_API void* operator new(std::size_t size,
                                   ZYL::Objects::IMemoryAllocator* allocator) noexcept;
// Releases a block that the allocator-taking operator new gave out.
ZYL_OBJECTS_API void ZYLDelete(void* block) noexcept;
