// The ways in to the delete walk: a tree named by a path, an entry of an open directory.
#include "zyl/platform/TreeDelete.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "DeletePool.h"
#include "Handles.h"
#include "SystemPath.h"
#include "TreeDeleteCore.h"
#include "TreeRoot.h"
#include "common/DotNames.h"

namespace zyl::platform {

struct OpenDirectory::State {
    posix::ScopedDescriptor fd;
};

bool OpenDirectory::Open(const wchar_t* path) noexcept {
    Close();
    Utf8Text bytes;
    if (!path || !posix::ToSystemPath(path, bytes) || bytes.Length() == 0)
        return false;
    posix::ScopedDescriptor fd(open(bytes.Text(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.IsValid())
        return false;
    void* memory = std::malloc(sizeof(State));
    if (!memory)
        return false;
    mState = new (memory) State;
    mState->fd.Reset(fd.Release());
    return true;
}

void OpenDirectory::Close() noexcept {
    if (!mState)
        return;
    mState->~State();
    std::free(mState);
    mState = nullptr;
}

bool DeleteTreeAt(const OpenDirectory& directory, const wchar_t* name) noexcept {
    if (!directory.mState || !name)
        return false;
    // The name as the system's bytes, one component: it is never split at a separator.
    Utf8Text bytes;
    if (!ToSystemBytes(name, bytes) || bytes.Length() == 0 || std::strchr(bytes.Text(), '/') ||
        IsDotOrDotDot(bytes.Text()))
        return false;
    return posix::DeleteTreeIn(directory.mState->fd.Get(), bytes.Text());
}

bool DeleteTree(const wchar_t* path) noexcept {
    posix::TreeRoot root;
    if (!root.Open(path))
        return false;
    int directory =
        openat(root.Parent(), root.Name(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (directory < 0) {
        if (errno == EACCES || errno == EPERM)
            return root.RemoveIfEmptyDirectory(); // may not be listed: goes when empty
        return (errno == ENOTDIR || errno == ELOOP) && root.RemoveIfLinkToDirectory();
    }
    // The pool costs nothing until the walk has seen enough entries to use it: only then
    // does it read the processors and the environment, and start its threads, which end
    // with it.
    posix::DeletePool pool;
    return posix::DeleteOpenedTree(root.Parent(), root.Name(), directory, &pool);
}

} // namespace zyl::platform
