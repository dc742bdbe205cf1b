#include "zyl/platform/FileKind.h"

#include <windows.h>

namespace zyl::platform {

FileKind KindOf(const wchar_t* path) noexcept {
    DWORD attributes = path ? GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return FileKind::Missing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Directory : FileKind::Regular;
}

} // namespace zyl::platform
