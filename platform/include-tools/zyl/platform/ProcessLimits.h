#pragma once

#include <cstddef>

namespace zyl::platform {

// The number of handles the process holds open: on POSIX its file descriptors, on Win32
// its kernel handles. -1 when it cannot be had (wine keeps no count). A leak shows as a
// count that grows.
int OpenHandleCount() noexcept;

// Sets the process's limit on open files (RLIMIT_NOFILE, its soft value) for the holder's
// lifetime and puts the old one back afterwards. Win32 has no such limit: Set gives false.
class ScopedOpenFileLimit {
public:
    ScopedOpenFileLimit() noexcept = default;
    ScopedOpenFileLimit(const ScopedOpenFileLimit&) = delete;
    ScopedOpenFileLimit& operator=(const ScopedOpenFileLimit&) = delete;
    ~ScopedOpenFileLimit();

    // False, with the limit unchanged, when it cannot be set.
    bool Set(unsigned long limit) noexcept;

    struct State; // the backend's, in memory of the C runtime's; null until a limit is set

private:
    State* mState = nullptr;
};

} // namespace zyl::platform
