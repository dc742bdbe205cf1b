#include <sys/stat.h>

#include <cerrno>
#include <cwchar>

#include "SystemPath.h"
#include "zyl/platform/FileSystem.h"

namespace zyl::platform {

MakeDirectoryResult MakeOneDirectory(const wchar_t* path) noexcept {
    Utf8Text directory;
    if (!path || !posix::ToSystemPath(path, directory))
        return MakeDirectoryResult::Failed;
    if (mkdir(directory.Text(), 0777) == 0)
        return MakeDirectoryResult::Made;
    switch (errno) {
    case EEXIST:
        return MakeDirectoryResult::AlreadyExists;
    case ENOENT:
    case ENOTDIR:
        return MakeDirectoryResult::ParentMissing;
    default:
        return MakeDirectoryResult::Failed;
    }
}

bool SplitDriveAndDirectory(const wchar_t* path, WideText& driveAndDirectory) noexcept {
    if (!path)
        return false;
    std::size_t length = std::wcslen(path);
    std::size_t end = length >= 2 && path[1] == L':' ? 2 : 0;
    for (std::size_t i = end; i < length; ++i)
        if (path[i] == L'/' || path[i] == L'\\')
            end = i + 1;
    return driveAndDirectory.Assign(path, end);
}

} // namespace zyl::platform
