#pragma once

#include <windows.h>

#include "Handles.h"
#include "LongPath.h"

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

// A tree's root: the directory that holds it, open, and the tree's last component.
class TreeRoot {
public:
    // False when the path has no last component, when that is "." or "..", or when the
    // holding directory cannot be opened.
    bool Open(const wchar_t* path) noexcept;
    HANDLE Parent() const noexcept { return mParent.Get(); }
    const wchar_t* Name() const noexcept { return mTree.Text() + mNameStart; }
    // The root's full long path.
    const wchar_t* Path() const noexcept { return mTree.Text(); }

private:
    LongPath mTree;
    std::size_t mNameStart = 0;
    ScopedFileHandle mParent;
};

} // namespace zyl::platform::win32
