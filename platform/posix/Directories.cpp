#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cwchar>

#include "SystemPath.h"
#include "zyl/platform/FileSystem.h"

namespace zyl::platform {
namespace {

// The path without its final separators, so that the call names a link itself and not
// what it points to ("link/" would be read as the link's target). The root stays "/".
void DropFinalSeparators(Utf8Text& path) {
    std::size_t length = path.Length();
    while (length > 1 && path.Text()[length - 1] == '/')
        --length;
    path.Resize(length);
}

} // namespace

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

bool RemoveEmptyDirectory(const wchar_t* path) noexcept {
    Utf8Text directory;
    return path && posix::ToSystemPath(path, directory) && rmdir(directory.Text()) == 0;
}

bool RemoveLink(const wchar_t* path) noexcept {
    Utf8Text link;
    if (!path || !posix::ToSystemPath(path, link) || link.Length() == 0)
        return false;
    DropFinalSeparators(link);
    // unlink removes the link itself and never a directory, so nothing that the link points
    // to can go.
    return unlink(link.Text()) == 0;
}

} // namespace zyl::platform
