#pragma once

#include <windows.h>

#include "Handles.h"

namespace zyl::platform::win32 {

// Entries named relative to an open directory's handle, never by a path: what the delete
// walk acts through.

// A name of a Windows file system holds at most 255 units; with its terminating zero, this.
constexpr std::size_t kNameUnits = 256;

// The name of one entry of a directory listing, copied with its terminating zero. False for
// "." and "..", and for a name longer than any Windows file system holds.
bool ListedName(const FILE_ID_BOTH_DIR_INFO& entry, wchar_t (&name)[kNameUnits]) noexcept;

// Opens the entry name inside directory as itself, a reparse point included; with listing,
// only a directory, with the right to list it. INVALID_HANDLE_VALUE when it cannot be opened.
// An entry that another program holds open without sharing its deletion, or whose deletion
// is pending, is tried again a few times within about a second: such a handle often
// closes a moment later (an editor, a scanner), and should not leave a tree behind.
HANDLE OpenRelative(HANDLE directory, const wchar_t* name, bool listing) noexcept;

// The attribute word of an open entry; INVALID_FILE_ATTRIBUTES when it cannot be had.
DWORD AttributesOf(HANDLE entry) noexcept;

// Sets the attribute word of an open entry (0 is taken as FILE_ATTRIBUTE_NORMAL).
bool SetAttributesOf(HANDLE entry, DWORD attributes) noexcept;

// Marks the entry for deletion when its handle closes. A read-only entry refuses, and keeps
// its attribute: that is how a host guards a file. A directory that is not empty refuses.
bool MarkForDeletion(HANDLE entry) noexcept;

// Deletes the entry name inside directory that is no directory to enter (a file, a link).
bool DeleteLeaf(HANDLE directory, const wchar_t* name) noexcept;

// Opens the directory at a long path (links on the way followed: they are the caller's).
HANDLE OpenDirectoryAt(const wchar_t* path) noexcept;

} // namespace zyl::platform::win32
