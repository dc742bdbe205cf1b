/*
 * Converts a path through ToSystemBytes, with the host's backslashes as separators.
 */
#include "SystemPath.h"

namespace zyl::platform::posix {

bool ToSystemPath(const wchar_t* path, Utf8Text& out) noexcept {
    return ToSystemBytes(path, out, HostBackslash::Separator);
}

} // namespace zyl::platform::posix
