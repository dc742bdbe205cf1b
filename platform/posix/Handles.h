#pragma once

#include <dirent.h>
#include <unistd.h>

#include <cerrno>

#include "common/ScopedHandle.h"

namespace zyl::platform::posix {

struct DescriptorTraits {
    using Handle = int;
    static int Invalid() noexcept { return -1; }
    // A close after a failure must not hide the failure's errno.
    static void Close(int fd) noexcept {
        int kept = errno;
        close(fd);
        errno = kept;
    }
};

struct DirectoryStreamTraits {
    using Handle = DIR*;
    static DIR* Invalid() noexcept { return nullptr; }
    static void Close(DIR* directory) noexcept {
        int kept = errno;
        closedir(directory);
        errno = kept;
    }
};

// An open file descriptor.
using ScopedDescriptor = ScopedHandle<DescriptorTraits>;
// An open directory stream; closing it closes its descriptor too.
using ScopedDirectoryStream = ScopedHandle<DirectoryStreamTraits>;

} // namespace zyl::platform::posix
