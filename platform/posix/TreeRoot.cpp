#include "TreeRoot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "SystemPath.h"
#include "common/DotNames.h"

namespace zyl::platform::posix {

static_assert(AT_FDCWD == -100, "TreeRoot spells AT_FDCWD out");

namespace {

#ifdef O_PATH
// The holding directory is only named relative to, never read: no read access is needed.
constexpr int kParentFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kParentFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

constexpr int kTreeFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

} // namespace

bool TreeRoot::Open(const wchar_t* path) noexcept {
    if (!path || !ToSystemPath(path, mPath))
        return false;
    std::size_t length = mPath.Length();
    char* text = mPath.Resize(length);
    while (length > 0 && text[length - 1] == '/')
        text[--length] = 0;
    if (length == 0)
        return false; // empty, or the file-system root
    char* slash = std::strrchr(text, '/');
    mName = slash ? slash + 1 : text;
    if (IsDotOrDotDot(mName))
        return false;
    if (!slash)
        return true; // named relative to the current directory
    // Opened as the path names it: the links on the way to the root are the caller's.
    *slash = 0;
    mParent.Reset(open(slash == text ? "/" : text, kParentFlags));
    return mParent.IsValid();
}

WalkStart TreeRoot::OpenTree(int& directory) const noexcept {
    directory = openat(Parent(), mName, kTreeFlags);
    if (directory >= 0)
        return WalkStart::Opened;
    // A link, or no directory (O_NOFOLLOW and O_DIRECTORY both refuse); one that may not
    // be listed (mode 0, 0333) refuses to open for reading.
    int reason = errno;
    if ((reason == ENOTDIR || reason == ELOOP) && IsLinkToDirectory())
        return WalkStart::Link;
    struct stat entry;
    if ((reason == EACCES || reason == EPERM) &&
        fstatat(Parent(), mName, &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(entry.st_mode))
        return WalkStart::Unlistable;
    return WalkStart::Failed;
}

bool TreeRoot::IsLinkToDirectory() const noexcept {
    struct stat entry;
    struct stat target;
    return fstatat(Parent(), mName, &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(entry.st_mode) &&
           fstatat(Parent(), mName, &target, 0) == 0 && S_ISDIR(target.st_mode);
}

bool TreeRoot::RemoveIfLinkToDirectory() const noexcept {
    return IsLinkToDirectory() && unlinkat(Parent(), mName, 0) == 0;
}

bool TreeRoot::RemoveIfEmptyDirectory() const noexcept {
    struct stat entry;
    return fstatat(Parent(), mName, &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(entry.st_mode) &&
           unlinkat(Parent(), mName, AT_REMOVEDIR) == 0;
}

} // namespace zyl::platform::posix
