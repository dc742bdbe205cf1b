#include "SystemPath.h"

#include <cstring>

namespace zyl::platform::posix {

bool ToSystemPath(const wchar_t* path, Utf8Text& out) noexcept {
    if (!ToUtf8(path, out))
        return false;
    char* bytes = out.Resize(out.Length());
    for (char* p = bytes; (p = std::strchr(p, '\\')) != nullptr; ++p)
        *p = '/';
    return true;
}

} // namespace zyl::platform::posix
