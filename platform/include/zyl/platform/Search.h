#pragma once

#include "zyl/platform/WideText.h"

namespace zyl::platform {

// Whether the platform finds an entry for the path itself: a file, a directory or any other
// kind. "*" (any run of units) and "?" (one unit) in the last component are wildcards, and
// the path then exists when any entry of its directory matches. A link is an entry of its
// own, dangling or not. False for a null or empty path and when the lookup fails.
bool EntryExists(const wchar_t* path) noexcept;

// The full path of an existing or missing path: a relative one is joined to the process's
// current directory and "." and ".." steps are resolved by the text alone. Windows writes
// "\" throughout and gives false when the result does not fit into 260 units; POSIX writes
// "/" and cuts nothing. False for a null or empty path and when the form cannot be had.
bool FullPath(const wchar_t* path, WideText& out) noexcept;

} // namespace zyl::platform
