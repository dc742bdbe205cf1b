#pragma once

#include <cstdint>

namespace zyl::platform {

// Sets the last-write time of a file or directory (a link itself, not its target) to a
// calendar time in whole seconds since the start of 1970. The tests age directories past
// the sweep's grace period with it: the C runtime of Win32 cannot set a directory's times.
// False when the time cannot be set.
bool SetLastWriteTime(const wchar_t* path, std::int64_t calendarSeconds) noexcept;

} // namespace zyl::platform
