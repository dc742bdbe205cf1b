// The section markers that the compiler's start-up conventions rely on: the linker sorts
// the .CRT$XC* sections by name, so the pointers that the compiler puts into .CRT$XCU lie
// between the two markers here, and the ones of .tls$* between the TLS markers.
#include <cstdint>

#include "Startup.h"

#pragma section(".CRT$XCA", read)
#pragma section(".CRT$XCZ", read)
#pragma section(".CRT$XLA", read)
#pragma section(".CRT$XLZ", read)

namespace {

__declspec(allocate(".CRT$XCA")) _PVFV gConstructorsBegin = nullptr;
__declspec(allocate(".CRT$XCZ")) _PVFV gConstructorsEnd = nullptr;

} // namespace

namespace zyl::msvc {

void RunConstructors() noexcept {
    _initterm(&gConstructorsBegin + 1, &gConstructorsEnd);
}

} // namespace zyl::msvc

// Thread-local variables: the loader copies [_tls_start, _tls_end) for each thread and
// stores the binary's slot in _tls_index; the compiler's code reads both.
extern "C" {

#pragma section(".tls", read, write)
#pragma section(".tls$ZZZ", read, write)
__declspec(allocate(".tls")) char _tls_start = 0;
__declspec(allocate(".tls$ZZZ")) char _tls_end = 0;

unsigned int _tls_index = 0;
// No thread-local variable here needs a constructor, so the callback list stays empty.
__declspec(allocate(".CRT$XLA")) _PVFV __xl_a = nullptr;
__declspec(allocate(".CRT$XLZ")) _PVFV __xl_z = nullptr;

// The image's TLS directory, in the loader's layout; the linker points the image at it.
struct ImageTlsDirectory {
    const void* startOfRawData;
    const void* endOfRawData;
    const void* addressOfIndex;
    const void* addressOfCallbacks;
    std::uint32_t sizeOfZeroFill, characteristics;
};
extern const ImageTlsDirectory _tls_used = {&_tls_start, &_tls_end, &_tls_index, &__xl_a + 1, 0, 0};

// Tells the linker that floating point is used; nothing reads its value.
int _fltused = 0;

} // extern "C"
