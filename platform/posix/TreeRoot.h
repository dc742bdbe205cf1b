#pragma once

#include "Handles.h"
#include "zyl/platform/Text.h"
#include "zyl/platform/TreeDelete.h"

namespace zyl::platform::posix {

// The root of a tree to delete, split into the directory that holds it, opened, and its
// last component, which every later call names relative to that directory.
class TreeRoot {
public:
    TreeRoot() noexcept = default;
    TreeRoot(const TreeRoot&) = delete;
    TreeRoot& operator=(const TreeRoot&) = delete;

    // False when the path has no last component (a root: "/"), when the last one is "." or
    // ".." after final separators are dropped (they would name the current directory or a
    // parent, not an entry inside it), or when the holding directory cannot be opened.
    bool Open(const wchar_t* path) noexcept;
    int Parent() const noexcept { return mParent.IsValid() ? mParent.Get() : kCurrent; }
    const char* Name() const noexcept { return mName; }
    // Opens the root as a directory to walk, never through a link: Opened with directory
    // its descriptor, which the caller then owns; Link when it is a link to a directory;
    // Unlistable when it is a directory that may not be listed; Failed otherwise, errno
    // telling why.
    WalkStart OpenTree(int& directory) const noexcept;
    // True when the root is a link (not followed) to a directory (followed).
    bool IsLinkToDirectory() const noexcept;
    // Removes the root when it is a link to a directory, as a link; false otherwise.
    bool RemoveIfLinkToDirectory() const noexcept;
    // Removes the root when it is a directory (no link) with nothing in it; false otherwise.
    bool RemoveIfEmptyDirectory() const noexcept;

private:
    static constexpr int kCurrent = -100; // AT_FDCWD, without its header here

    Utf8Text mPath;
    ScopedDescriptor mParent; // none for a root named relative to the current directory
    const char* mName = "";
};

} // namespace zyl::platform::posix
