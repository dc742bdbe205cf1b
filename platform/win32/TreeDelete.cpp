// The way in to the delete walk for a tree named by a path.
#include "zyl/platform/TreeDelete.h"

#include <windows.h>

#include "Handles.h"
#include "RelativeFiles.h"
#include "TreeDeleteCore.h"
#include "TreeRoot.h"

namespace zyl::platform {

bool DeleteTree(const wchar_t* path) noexcept {
    win32::TreeRoot root;
    if (!root.Open(path))
        return false;
    win32::ScopedFileHandle entry(win32::OpenRelative(root.Parent(), root.Name(), true));
    if (!entry.IsValid())
        return false; // nothing there, or a file: no directory to delete
    DWORD attributes = win32::AttributesOf(entry.Get());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return win32::MarkForDeletion(entry.Get()); // the link alone: what it names lies outside
    win32::DeletePool pool(win32::DeleteTreeIn);
    if (!win32::DeleteTreeIn(entry.Release(), &pool))
        return false;
    // Marked and closed; gone unless another program holds it open, which keeps a deleted
    // directory's name until its last handle closes.
    return GetFileAttributesW(root.Path()) == INVALID_FILE_ATTRIBUTES;
}

} // namespace zyl::platform
