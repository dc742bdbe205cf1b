// One directory of a delete walk whose client sees every entry: held open, listed through
// its descriptor, every entry deleted relative to it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Handles.h"
#include "TreeDeleteCore.h"
#include "TreeRoot.h"
#include "common/DotNames.h"
#include "zyl/platform/TreeDelete.h"

namespace zyl::platform {
namespace {

// A name of up to 255 bytes, the most a POSIX file system holds, gives at most 255 units.
constexpr std::size_t kNameUnits = 256;

constexpr int kEntryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

} // namespace

struct DeleteWalk::State {
    posix::TreeRoot root; // for a tree's root: what holds it
    int parent = -1;      // the directory that holds this one
    char* name = nullptr; // this one's name in parent, owned
    posix::ScopedDirectoryStream stream;
    int fd = -1;                     // this one; owned by stream once it is listed
    const char* entryName = nullptr; // the current entry's, valid until the next readdir
    WalkEntryKind kind = WalkEntryKind::File;
    bool converted = false;
    wchar_t units[kNameUnits] = {};

    ~State() {
        if (!stream.IsValid() && fd >= 0)
            close(fd);
        std::free(name);
    }
};

WalkStart DeleteWalk::Open(const wchar_t* path) noexcept {
    Close();
    void* memory = std::malloc(sizeof(State));
    if (!memory)
        return WalkStart::Failed;
    mState = new (memory) State;
    if (!mState->root.Open(path)) {
        Close();
        return WalkStart::Failed;
    }
    mState->parent = mState->root.Parent();
    mState->fd = openat(mState->parent, mState->root.Name(), kEntryFlags);
    if (mState->fd < 0) {
        int reason = errno;
        struct stat target;
        if ((reason == ENOTDIR || reason == ELOOP) &&
            fstatat(mState->parent, mState->root.Name(), &target, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(target.st_mode) &&
            fstatat(mState->parent, mState->root.Name(), &target, 0) == 0 &&
            S_ISDIR(target.st_mode))
            return WalkStart::Link; // kept, so that RemoveLink can act through the root
        Close();
        return WalkStart::Failed;
    }
    return WalkStart::Opened;
}

WalkStart DeleteWalk::OpenEntry(DeleteWalk& parent) noexcept {
    Close();
    State* above = parent.mState;
    if (!above || !above->entryName)
        return WalkStart::Failed;
    std::size_t length = std::strlen(above->entryName);
    void* memory = std::malloc(sizeof(State));
    auto* name = static_cast<char*>(std::malloc(length + 1));
    if (!memory || !name) {
        std::free(memory);
        std::free(name);
        return WalkStart::Failed;
    }
    mState = new (memory) State;
    std::memcpy(name, above->entryName, length + 1);
    mState->name = name;
    mState->parent = above->fd;
    mState->fd = openat(above->fd, name, kEntryFlags);
    if (mState->fd < 0) {
        int reason = errno;
        Close();
        // Swapped for a link or a file since it was listed: never entered.
        return reason == ENOTDIR || reason == ELOOP ? WalkStart::NotDirectory : WalkStart::Failed;
    }
    return WalkStart::Opened;
}

bool DeleteWalk::Next() noexcept {
    if (!mState || mState->fd < 0)
        return false;
    State& state = *mState;
    if (!state.stream.IsValid()) {
        state.stream.Reset(fdopendir(state.fd));
        if (!state.stream.IsValid())
            return false;
    }
    for (;;) {
        const dirent* entry = readdir(state.stream.Get());
        if (!entry) {
            state.entryName = nullptr;
            return false;
        }
        if (IsDotOrDotDot(entry->d_name))
            continue;
        struct stat status;
        WalkEntryKind kind = WalkEntryKind::File;
        switch (entry->d_type) {
        case DT_DIR:
            kind = WalkEntryKind::Directory;
            break;
        case DT_LNK:
        case DT_UNKNOWN: // a link, or a file system that does not say
            if (fstatat(state.fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
                continue; // gone meanwhile
            if (S_ISDIR(status.st_mode))
                kind = WalkEntryKind::Directory;
            else if (S_ISLNK(status.st_mode) && fstatat(state.fd, entry->d_name, &status, 0) == 0 &&
                     S_ISDIR(status.st_mode))
                kind = WalkEntryKind::DirectoryLink;
            break;
        default:
            break;
        }
        state.entryName = entry->d_name;
        state.kind = kind;
        state.converted = false;
        return true;
    }
}

const wchar_t* DeleteWalk::Name() noexcept {
    if (!mState || !mState->entryName)
        return L"";
    if (!mState->converted) {
        mState->converted = true;
        FromSystemBytes(mState->entryName, std::strlen(mState->entryName), mState->units,
                        kNameUnits);
    }
    return mState->units;
}

WalkEntryKind DeleteWalk::Kind() const noexcept {
    return mState ? mState->kind : WalkEntryKind::File;
}

bool DeleteWalk::DeleteEntry() noexcept {
    return mState && mState->entryName && unlinkat(mState->fd, mState->entryName, 0) == 0;
}

bool DeleteWalk::RemoveEntryLink() noexcept {
    // unlinkat without AT_REMOVEDIR removes the link itself and never a directory.
    return DeleteEntry();
}

bool DeleteWalk::RemoveLink() noexcept {
    return mState && mState->fd < 0 && mState->root.RemoveIfLinkToDirectory();
}

bool DeleteWalk::Finish() noexcept {
    if (!mState || mState->fd < 0)
        return false;
    const char* name = mState->name ? mState->name : mState->root.Name();
    int parent = mState->parent;
    if (mState->stream.IsValid())
        mState->stream.Reset();
    else
        close(mState->fd);
    mState->fd = -1;
    bool removed = unlinkat(parent, name, AT_REMOVEDIR) == 0;
    Close();
    return removed;
}

void DeleteWalk::Close() noexcept {
    if (!mState)
        return;
    mState->~State();
    std::free(mState);
    mState = nullptr;
}

} // namespace zyl::platform
