/*
 * Sorts what a path names by its stat mode, links followed, so a link to a directory counts as a
 * directory.
 */
#include "zyl/platform/FileKind.h"

#include <sys/stat.h>

#include "SystemPath.h"

namespace zyl::platform {

FileKind KindOf(const wchar_t* path) noexcept {
    Utf8Text file;
    struct stat entry;
    if (!path || !posix::ToSystemPath(path, file))
        return FileKind::Missing;
    // When stat fails but lstat finds the link itself, its end cannot be reached: a loop of links
    // counts as dangling too.
    if (stat(file.Text(), &entry) != 0)
        return lstat(file.Text(), &entry) == 0 ? FileKind::DanglingLink : FileKind::Missing;
    if (S_ISREG(entry.st_mode))
        return FileKind::Regular;
    if (S_ISDIR(entry.st_mode))
        return FileKind::Directory;
    if (S_ISFIFO(entry.st_mode))
        return FileKind::Fifo;
    if (S_ISSOCK(entry.st_mode))
        return FileKind::Socket;
    if (S_ISCHR(entry.st_mode))
        return FileKind::CharacterDevice;
    if (S_ISBLK(entry.st_mode))
        return FileKind::BlockDevice;
    return FileKind::Other;
}

} // namespace zyl::platform
