#pragma once

#include <unistd.h>

#include "../common/ScopedHandle.h"

namespace zyl::platform::posix {

struct DescriptorTraits {
    using Handle = int;
    static int Invalid() noexcept { return -1; }
    static void Close(int descriptor) noexcept { close(descriptor); }
};

// A file descriptor, closed when the holder goes.
using ScopedDescriptor = ScopedHandle<DescriptorTraits>;

} // namespace zyl::platform::posix
