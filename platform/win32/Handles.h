#pragma once

#include <windows.h>

#include "common/ScopedHandle.h"

namespace zyl::platform::win32 {

struct FindHandleTraits {
    using Handle = HANDLE;
    static HANDLE Invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE find) noexcept { FindClose(find); }
};

// A search that FindFirstFileW opened.
using ScopedFindHandle = ScopedHandle<FindHandleTraits>;

} // namespace zyl::platform::win32
