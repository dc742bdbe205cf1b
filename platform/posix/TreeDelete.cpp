// The way in to the delete walk for a tree named by a path.
#include "zyl/platform/TreeDelete.h"

#include "TreeDeleteCore.h"
#include "TreeRoot.h"

namespace zyl::platform {

bool DeleteTree(const wchar_t* path) noexcept {
    posix::TreeRoot root;
    if (!root.Open(path))
        return false;
    int directory = -1;
    switch (root.OpenTree(directory)) {
    case WalkStart::Opened: {
        posix::DeletePool pool(posix::DeleteTreeIn);
        return posix::DeleteTreeIn(root.Parent(), root.Name(), directory, &pool);
    }
    case WalkStart::Link:
        return root.RemoveIfLinkToDirectory(); // the link alone: what it names lies outside
    case WalkStart::Unlistable:
        return root.RemoveIfEmptyDirectory(); // may not be listed: goes when empty
    case WalkStart::NotDirectory:
    case WalkStart::Failed:
        break;
    }
    return false;
}

} // namespace zyl::platform
