#include <windows.h>

#include <cstdlib>
#include <cwchar>

#include "zyl/platform/FileSystem.h"

namespace zyl::platform {

MakeDirectoryResult MakeOneDirectory(const wchar_t* path) noexcept {
    if (!path)
        return MakeDirectoryResult::Failed;
    if (CreateDirectoryW(path, nullptr))
        return MakeDirectoryResult::Made;
    switch (GetLastError()) {
    case ERROR_ALREADY_EXISTS:
        return MakeDirectoryResult::AlreadyExists;
    case ERROR_PATH_NOT_FOUND:
        return MakeDirectoryResult::ParentMissing;
    default:
        return MakeDirectoryResult::Failed;
    }
}

bool SplitDriveAndDirectory(const wchar_t* path, WideText& driveAndDirectory) noexcept {
    if (!path)
        return false;
    // A drive is at most "X:"; the directory part has the room of a classic path. A part
    // that does not fit makes the split fail.
    wchar_t drive[128];
    wchar_t directory[260];
    if (_wsplitpath_s(path, drive, 128, directory, 260, nullptr, 0, nullptr, 0) != 0)
        return false;
    std::size_t driveLength = std::wcslen(drive);
    std::size_t directoryLength = std::wcslen(directory);
    wchar_t joined[128 + 260];
    std::wmemcpy(joined, drive, driveLength);
    std::wmemcpy(joined + driveLength, directory, directoryLength + 1);
    return driveAndDirectory.Assign(joined, driveLength + directoryLength);
}

} // namespace zyl::platform
