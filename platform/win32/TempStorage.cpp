#include "zyl/platform/TempStorage.h"

#include <windows.h>

#include <process.h>
#include <time.h>

#include <cwchar>

namespace zyl::platform {

int CurrentProcessId() noexcept {
    return _getpid();
}

std::int64_t CalendarTimeSeconds() noexcept {
    return static_cast<std::int64_t>(_time64(nullptr));
}

const wchar_t* SweepRootFromTempRoot() noexcept {
    return L"\\zyl\\";
}

// GetTempFileNameW adds at most 14 units (a separator, the prefix's first three units, four
// hexadecimal digits, ".TMP" and the terminating zero) to a path of its 260.
std::size_t TempFileDirectoryLimit() noexcept {
    return MAX_PATH - 14;
}

bool CreateTempFile(const wchar_t* directory, const wchar_t* prefix, WideText& path) noexcept {
    // Some implementations do not check the length and write a garbled name: it is checked
    // here, before the call.
    if (!directory || !prefix || std::wcslen(directory) > TempFileDirectoryLimit())
        return false;
    wchar_t buffer[MAX_PATH] = {};
    // With the number 0 the system picks one that no file in the directory has yet and
    // creates the file, empty.
    if (GetTempFileNameW(directory, prefix, 0, buffer) == 0)
        return false;
    buffer[MAX_PATH - 1] = 0;
    if (path.Assign(buffer))
        return true;
    DeleteFileW(buffer); // the caller cannot learn the name: take the file back
    return false;
}

bool StorageDirectory::CreateTempFile(const wchar_t* shownDirectory, const wchar_t* prefix,
                                      WideText& path) const noexcept {
    // The system's own call, on the directory as the caller knows it: its text is the one
    // that the caller receives back.
    return IsOpen() && zyl::platform::CreateTempFile(shownDirectory, prefix, path);
}

} // namespace zyl::platform
