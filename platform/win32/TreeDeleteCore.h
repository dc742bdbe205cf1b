#pragma once

#include <windows.h>

#include "common/DeletePool.h"

namespace zyl::platform::win32 {

// Threads that delete a large tree's subdirectories side by side, relative to handles.
using DeletePool = platform::DeletePool<HANDLE, wchar_t>;

// Deletes the entry name inside the directory parent: a directory with everything below
// it, anything else (a reparse point among them) as itself. Every entry is opened relative
// to its directory's handle as itself and deleted through a handle of its own, never by a
// path. Any depth, no recursion. False when anything stays. The one core that every delete
// walk of the Win32 backend ends in.
bool DeleteTreeIn(HANDLE parent, const wchar_t* name) noexcept;

// As above, for the directory that the caller already opened (OpenRelative, listing; no
// reparse point) as directory; the walk takes that handle over. A directory goes through
// its own handle, so neither its parent nor its name is needed. True when it was marked for
// deletion, which only an empty directory can be. Given a pool, the walk hands a
// directory's subdirectories to its threads once the tree proved large.
bool DeleteTreeIn(HANDLE directory, DeletePool* pool = nullptr) noexcept;

} // namespace zyl::platform::win32
