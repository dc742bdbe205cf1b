#pragma once

#include <windows.h>

#include "Handles.h"
#include "LongPath.h"

namespace zyl::platform::win32 {

// The root of a tree to delete, split into the directory that holds it, opened, and its
// last component, which every later call names relative to that directory.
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
