#pragma once

namespace zyl::platform::win32 {

// ClearReadOnlyInTree for the entry name of the directory whose path (ending in "/") is
// given: a claimed directory of the sweep root, which is this user's own storage.
void ClearReadOnlyInEntry(const wchar_t* directory, const wchar_t* name) noexcept;

} // namespace zyl::platform::win32
