// The module's global operator new and delete take their memory from the host heap, so a
// block that the module allocates can be released by any library of the host. On Linux the
// linker keeps these definitions inside the module (see ZYLFileHandler.map): they never
// replace the process's own.
//
// The module itself allocates through the host heap's class operators, which give null on
// failure; these global forms serve only what the language allocates on its own.
#include <cstddef>
#include <cstdlib>
#include <new>

#include "ZYLObjects.h"

namespace {

void* Allocate(std::size_t size) noexcept {
    return ::operator new(size, ZYL::Objects::ObjModel::mDefaultAllocator);
}

// The throwing forms may not give null. A build without exceptions has no way to report
// the failure to the caller, and ends the process as an uncaught bad_alloc would.
[[noreturn]] void OutOfMemory() {
#if defined(__cpp_exceptions)
    throw std::bad_alloc();
#else
    std::abort();
#endif
}

} // namespace

void* operator new(std::size_t size) {
    if (void* block = Allocate(size))
        return block;
    OutOfMemory();
}

void* operator new[](std::size_t size) {
    if (void* block = Allocate(size))
        return block;
    OutOfMemory();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}

void operator delete(void* block) noexcept {
    ZYLDelete(block);
}
void operator delete[](void* block) noexcept {
    ZYLDelete(block);
}
void operator delete(void* block, std::size_t) noexcept {
    ZYLDelete(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    ZYLDelete(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    ZYLDelete(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    ZYLDelete(block);
}
