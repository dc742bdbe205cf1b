#pragma once

#include <windows.h>

#include "common/ScopedHandle.h"

namespace zyl::platform::win32 {

// A close after a failure must not hide the failure's last error.
template <BOOL(WINAPI* CloseFunction)(HANDLE)> void CloseKeepingLastError(HANDLE handle) noexcept {
    DWORD kept = GetLastError();
    CloseFunction(handle);
    SetLastError(kept);
}

struct FindHandleTraits {
    using Handle = HANDLE;
    static HANDLE Invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE find) noexcept { CloseKeepingLastError<FindClose>(find); }
};

// Files that CreateFileW opened: INVALID_HANDLE_VALUE means none.
struct FileHandleTraits {
    using Handle = HANDLE;
    static HANDLE Invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE file) noexcept { CloseKeepingLastError<CloseHandle>(file); }
};

// Processes and threads that CreateProcessW gave: null means none.
struct KernelHandleTraits {
    using Handle = HANDLE;
    static HANDLE Invalid() noexcept { return nullptr; }
    static void Close(HANDLE handle) noexcept { CloseKeepingLastError<CloseHandle>(handle); }
};

// A search that FindFirstFileW opened.
using ScopedFindHandle = ScopedHandle<FindHandleTraits>;
using ScopedFileHandle = ScopedHandle<FileHandleTraits>;
using ScopedKernelHandle = ScopedHandle<KernelHandleTraits>;

} // namespace zyl::platform::win32
