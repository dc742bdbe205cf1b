#pragma once

#include <dirent.h>
#include <unistd.h>

#include "common/ScopedHandle.h"

namespace zyl::platform::posix {

struct DescriptorTraits {
    using Handle = int;
    static int Invalid() noexcept { return -1; }
    static void Close(int fd) noexcept { close(fd); }
};

struct DirectoryStreamTraits {
    using Handle = DIR*;
    static DIR* Invalid() noexcept { return nullptr; }
    static void Close(DIR* directory) noexcept { closedir(directory); }
};

// An open file descriptor.
using ScopedDescriptor = ScopedHandle<DescriptorTraits>;
// An open directory stream; closing it closes its descriptor too.
using ScopedDirectoryStream = ScopedHandle<DirectoryStreamTraits>;

} // namespace zyl::platform::posix
