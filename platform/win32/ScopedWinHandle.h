#pragma once

#include <windows.h>

#include "../common/ScopedHandle.h"

namespace zyl::platform::win32 {

// Kernel handles that CloseHandle releases (processes, files); null means none.
struct KernelHandleTraits {
    using Handle = HANDLE;
    static HANDLE Invalid() noexcept { return nullptr; }
    static void Close(HANDLE handle) noexcept { CloseHandle(handle); }
};

using ScopedKernelHandle = ScopedHandle<KernelHandleTraits>;

} // namespace zyl::platform::win32
