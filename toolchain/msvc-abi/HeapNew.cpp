// The global operator new and delete of the host libraries and programs of this build, on
// the C runtime's heap (the module brings its own, on the host heap, and the linker then
// takes none of these). Without exceptions an allocation that fails cannot reach the
// caller: it ends the process with a message, as an uncaught bad_alloc would.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

[[noreturn]] void Fail(const char* what) noexcept {
    std::fprintf(stderr, "fatal: %s\n", what);
    std::abort();
}

void* Allocate(std::size_t size) noexcept {
    void* block = std::malloc(size ? size : 1);
    if (!block)
        Fail("out of memory");
    return block;
}

} // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size ? size : 1);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
