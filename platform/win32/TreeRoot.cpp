#include "TreeRoot.h"

#include "RelativeFiles.h"
#include "common/DotNames.h"

namespace zyl::platform::win32 {

bool TreeRoot::Open(const wchar_t* path) noexcept {
    if (!path || !mTree.SetTree(path))
        return false;
    // The tree's name follows the last separator; what comes before is the directory that
    // holds it, which at a drive's root keeps its separator ("\\?\C:" alone names the
    // volume).
    const wchar_t* text = mTree.Text();
    std::size_t slash = mTree.Length();
    while (slash > 0 && text[slash - 1] != L'\\')
        --slash;
    if (slash < 2 || IsDotOrDotDot(text + slash))
        return false;
    mNameStart = slash;
    LongPath holder;
    if (!holder.Assign(mTree))
        return false;
    holder.Truncate(text[slash - 2] == L':' ? slash : slash - 1);
    mParent.Reset(OpenDirectoryAt(holder.Text()));
    return mParent.IsValid();
}

} // namespace zyl::platform::win32
