#pragma once

#include <windows.h>

#include "zyl/platform/TempStorage.h"

namespace zyl::platform::win32 {

// What keeps an entry, held open as itself (a reparse point not followed) with READ_CONTROL,
// from serving as a root of temporary storage. Such a root must be a directory and no
// reparse point (a junction, a symbolic link); its owner must be this user, the local system
// or the Administrators group; and its access rules may let no one else add, delete or
// rename entries in it, delete it, or change its rules or owner, neither on it nor on what is
// made in it. Whoever else could would decide where temporary files go and what the sweep
// deletes. Reading is not asked about: what the module makes there it makes private.
RootProblem WhyNotPrivateRoot(HANDLE entry) noexcept;

// Makes the directory with access rules of its own in place of those its parent passes on:
// full control for this user, the local system and the Administrators group, and no one
// else, passed on to everything made in it (as a user's profile is protected). False, with
// the system's last error, when it cannot be made.
bool MakePrivateDirectory(const wchar_t* path) noexcept;

// Gives the directory, held open with WRITE_DAC, the rules that MakePrivateDirectory makes a
// directory with, in place of its own. False, with nothing changed, when they cannot be set.
bool KeepPrivate(HANDLE directory) noexcept;

} // namespace zyl::platform::win32
