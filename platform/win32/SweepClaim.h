#pragma once

#include <windows.h>

namespace zyl::platform::win32 {

// Readies the claimed entry name of the sweep root at sweepRoot (its path with a final
// "/") for its delete: refuses a name that is not one entry's ("", ".", "..", a separator,
// a drive's colon), clears the read-only attribute of everything in the entry, and opens
// the sweep root to name the entry relative to. The claimed directory is this user's own
// storage: a read-only entry in it is no host's guarded file, and would keep it for good.
// INVALID_HANDLE_VALUE when the name is refused or the sweep root cannot be opened.
HANDLE OpenClaimedParent(const wchar_t* sweepRoot, const wchar_t* name) noexcept;

} // namespace zyl::platform::win32
