#include "zyl/platform/ProcessLimits.h"

#include <windows.h>

#include "Handles.h"

namespace zyl::platform {

int OpenHandleCount() noexcept {
    DWORD count = 0;
    // A running process always holds handles: a count of none means that the system keeps
    // no count (wine answers so).
    if (!GetProcessHandleCount(GetCurrentProcess(), &count) || count == 0)
        return -1;
    return static_cast<int>(count);
}

ScopedOpenFileLimit::~ScopedOpenFileLimit() = default;

bool ScopedOpenFileLimit::Set(unsigned long) noexcept {
    return false;
}

} // namespace zyl::platform
