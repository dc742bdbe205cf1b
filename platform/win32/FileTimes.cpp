#include "zyl/platform/FileTimes.h"

#include <windows.h>

#include "Handles.h"

namespace zyl::platform {

bool SetLastWriteTime(const wchar_t* path, std::int64_t calendarSeconds) noexcept {
    if (!path)
        return false;
    // Backup semantics open a directory too; a reparse point is opened itself.
    win32::ScopedKernelHandle file(
        CreateFileW(path, FILE_WRITE_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.IsValid())
        return false;
    // File times count 100-nanosecond ticks from 1601, 11644473600 seconds before 1970.
    unsigned long long ticks =
        (static_cast<unsigned long long>(calendarSeconds) + 11644473600ULL) * 10000000ULL;
    FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    return SetFileTime(file.Get(), nullptr, nullptr, &time) != 0;
}

} // namespace zyl::platform
