#include "zyl/platform/FileSystem.h"

#include <windows.h>

namespace zyl::platform {

std::uint32_t GetAttributes(const wchar_t* path) noexcept {
    if (!path)
        return kNoAttributes;
    return GetFileAttributesW(path);
}

bool ExecutablePath(WideText& out) noexcept {
    // 260 units, the terminating zero included: a longer path arrives cut to 259 units and
    // zero-terminated, and the directory is taken from the cut text.
    wchar_t buffer[260] = {};
    GetModuleFileNameW(nullptr, buffer, 260);
    buffer[259] = 0;
    return out.Assign(buffer);
}

} // namespace zyl::platform
