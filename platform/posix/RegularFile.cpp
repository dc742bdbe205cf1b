/*
 * Opens first and judges the kind on the descriptor, so the entry checked is the very one opened.
 */
#include "RegularFile.h"

#include <fcntl.h>

#include <cerrno>

namespace zyl::platform::posix {

bool OpenRegularAt(int directory, const char* path, int flags, ScopedDescriptor& file,
                   struct stat& entry, NonBlocking nonBlocking) noexcept {
    file.Reset(openat(directory, path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    if (!file.IsValid())
        return false;
    bool stated = fstat(file.Get(), &entry) == 0;
    // F_SETFL replaces the status flags as a whole: passing O_APPEND's bit alone clears O_NONBLOCK
    // and keeps appending.
    if (stated && S_ISREG(entry.st_mode) &&
        (nonBlocking == NonBlocking::Keep || fcntl(file.Get(), F_SETFL, flags & O_APPEND) == 0))
        return true;
    int error = stated && !S_ISREG(entry.st_mode) ? EINVAL : errno;
    file.Reset();
    errno = error;
    return false;
}

} // namespace zyl::platform::posix
