#pragma once

#include <sys/stat.h>

#include "Handles.h"
#include "zyl/platform/Text.h"

namespace zyl::platform::posix {

// Where a path whose last component is a symbolic link leads: the directory that holds the
// entry at the end of its links, held open, and that entry's name in it. Whatever is done to
// the entry is done relative to that directory, so that a link or a directory swapped on the
// way after the resolution cannot lead elsewhere.
struct LinkEnd {
    ScopedDescriptor directory;
    Utf8Text name;
    struct stat entry = {}; // the entry as the resolution found it, not followed
};

// Follows the links at the end of the path one step at a time, every component of their
// texts as well, and refuses each that the kernel's protected-links rule
// (fs.protected_symlinks) would refuse, whatever the machine's setting: a link in a sticky
// directory that others may write, owned neither by this process's effective user nor by the
// directory's owner. The directories of the path itself, before its last component, are the
// kernel's to resolve, as for any other path. False with errno: ENOENT when a link names
// nothing (a dangling link), EACCES for a link that may not be followed, ELOOP after more
// links than the kernel follows, EISDIR when the links end at a directory, or the error of
// the step that failed.
bool FollowLinks(const char* path, LinkEnd& end) noexcept;

} // namespace zyl::platform::posix
