#include <windows.h>

#include "zyl/platform/TempStorage.h"

namespace zyl::platform {

SweepClaim::~SweepClaim() = default;

// A marker opened delete-on-close vanishes with its last handle, however its process ends:
// a listed marker is a live owner, and nothing needs to be held.
bool SweepClaim::Take(const wchar_t* directory, const wchar_t*, bool markerListed) noexcept {
    if (!directory || markerListed)
        return false;
    WIN32_FILE_ATTRIBUTE_DATA entry;
    if (!GetFileAttributesExW(directory, GetFileExInfoStandard, &entry))
        return false;
    // Links and junctions are not activated directories; the sweep leaves them alone.
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    auto ticks = [](const FILETIME& time) {
        return static_cast<long long>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) |
                                      time.dwLowDateTime);
    };
    // File times count 100-nanosecond ticks. A last write in the future (a clock set back)
    // counts as young: the directory waits.
    long long age = ticks(now) - ticks(entry.ftLastWriteTime);
    return age >= kSweepGraceSeconds * 10000000LL;
}

} // namespace zyl::platform
