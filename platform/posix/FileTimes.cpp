/*
 * Sets a file's access and modification times to one whole second.
 */
#include "zyl/platform/FileTimes.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "SystemPath.h"

namespace zyl::platform {

bool SetLastWriteTime(const wchar_t* path, std::int64_t calendarSeconds) noexcept {
    Utf8Text bytes;
    if (!path || !posix::ToSystemPath(path, bytes))
        return false;
    timespec times[2] = {{static_cast<time_t>(calendarSeconds), 0},
                         {static_cast<time_t>(calendarSeconds), 0}};
    // A final symbolic link gets the times itself, and its target keeps its own.
    return utimensat(AT_FDCWD, bytes.Text(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace zyl::platform
