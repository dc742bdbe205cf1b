#include "zyl/platform/Search.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "SystemPath.h"
#include "zyl/platform/FileSystem.h"
#include "zyl/platform/Streams.h"

namespace zyl::platform {

bool EntryExists(const wchar_t* path) noexcept {
    Utf8Text file;
    if (!path || !*path || !posix::ToSystemPath(path, file))
        return false;
    const char* slash = std::strrchr(file.Text(), '/');
    if (std::strpbrk(slash ? slash + 1 : file.Text(), "*?")) {
        // Wildcards: a match of any entry of the directory, by the rules of the enumeration.
        DirectoryEnumeration matches;
        return matches.Start(path);
    }
    // One lookup of the entry itself; a final link is not followed, so a dangling one is an
    // entry too. Only its existence is asked for, so nothing is copied out as lstat would.
    return faccessat(AT_FDCWD, file.Text(), F_OK, AT_SYMLINK_NOFOLLOW) == 0;
}

bool FullPath(const wchar_t* path, WideText& out) noexcept {
    return AbsolutePath(path, out);
}

} // namespace zyl::platform
