#include "zyl/platform/Search.h"

#include <windows.h>

#include "Handles.h"

namespace zyl::platform {

bool EntryExists(const wchar_t* path) noexcept {
    if (!path || !*path)
        return false;
    // The candidate itself is the pattern: the system reads its wildcards, and any entry it
    // yields is a match. Only the answer matters, so the search ends at once.
    WIN32_FIND_DATAW entry;
    win32::ScopedFindHandle search(FindFirstFileW(path, &entry));
    return search.IsValid();
}

bool FullPath(const wchar_t* path, WideText& out) noexcept {
    if (!path || !*path)
        return false;
    // 260 units, the terminating zero included. A result that does not fit comes back as the
    // size it would need, with the buffer left unwritten.
    wchar_t buffer[260];
    DWORD written = GetFullPathNameW(path, 260, buffer, nullptr);
    if (written == 0 || written >= 260)
        return false;
    return out.Assign(buffer, written);
}

} // namespace zyl::platform
