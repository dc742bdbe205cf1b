#include <windows.h>

#include "zyl/platform/FileSystem.h"

namespace zyl::platform {

bool DeleteOneFile(const wchar_t* path) noexcept {
    return path && DeleteFileW(path);
}

bool CopyOneFile(const wchar_t* source, const wchar_t* target) noexcept {
    // FALSE: do not fail when the target exists, so that it is replaced.
    return source && target && CopyFileW(source, target, FALSE);
}

} // namespace zyl::platform
