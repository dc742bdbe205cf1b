#pragma once

namespace zyl::platform {

// Whether a name is "." or "..", which a walk never enters and a delete refuses; in the
// system's own units (bytes on POSIX, UTF-16 on Win32).
template <typename Unit> bool IsDotOrDotDot(const Unit* name) {
    return name[0] == Unit('.') && (name[1] == 0 || (name[1] == Unit('.') && name[2] == 0));
}

} // namespace zyl::platform
