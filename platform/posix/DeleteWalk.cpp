// One directory of a delete walk whose client sees every entry: held open, listed through
// its descriptor, every entry deleted relative to it. The walks of one tree form a chain,
// one per level, of which only the deepest kOpenLimit hold their directory open: deeper
// down, the shallowest open one reads the rest of its listing into memory and closes; on
// the way back it is reopened through ".." of its child and known again by device and
// inode, as the tree delete's core does, so that any depth fits a low descriptor limit.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Handles.h"
#include "StorageDirectoryState.h"
#include "SweepClaimState.h"
#include "TreeRoot.h"
#include "common/DotNames.h"
#include "common/NameList.h"
#include "common/RuntimeHeap.h"
#include "zyl/platform/TempStorage.h"
#include "zyl/platform/TreeDelete.h"

namespace zyl::platform {
namespace {

// A name of up to 255 bytes, the most a POSIX file system holds, gives at most 255 units.
constexpr std::size_t kNameUnits = 256;

// Directories of one chain held open at once, whatever its depth.
constexpr std::size_t kOpenLimit = 16;

constexpr int kEntryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// A directory that its owner may not list (mode 0, 0333) refuses to open for reading; an
// empty one can be removed all the same.
bool Unlistable(int reason) {
    return reason == EACCES || reason == EPERM;
}

} // namespace

struct DeleteWalk::State {
    // What the walks of one chain share: how many of them hold their directory open, and
    // the shallowest that does. Open walks are always the deepest ones of the chain.
    struct Chain {
        std::size_t open = 0;
        State* firstOpen = nullptr;
    };

    posix::TreeRoot root; // for a tree's root: what holds it
    int rootParent = -1;  // for the chain's first walk: the directory that holds it
    State* above = nullptr;
    State* below = nullptr;
    Chain ownChain; // the first walk's; the others use it through chain
    Chain* chain = &ownChain;
    const char* name = nullptr; // this one's name in its parent (an entry's), in the tail
    posix::ScopedDirectoryStream stream;
    int fd = -1; // this one; owned by stream once it is listed; -1 while spared
    dev_t device = 0;
    ino_t inode = 0;
    bool drained = false;            // the rest of the listing was read into pending
    NameList<char> pending;          // what the listing had left when it was drained
    char* current = nullptr;         // the current entry's name, kept when it was drained
    const char* entryName = nullptr; // the current entry's, valid until the next Next
    WalkEntryKind kind = WalkEntryKind::File;
    bool converted = false;
    wchar_t units[kNameUnits] = {};

    // A walk's state for an entry of the name (length bytes), which the state's memory
    // holds past its end: one allocation for both. Null when memory runs out.
    static State* MakeNamed(const char* name, std::size_t length) {
        auto* state = MakeStateWithTail<State>(length + 1);
        if (state) {
            auto* tail = reinterpret_cast<char*>(state + 1);
            std::memcpy(tail, name, length + 1);
            state->name = tail;
        }
        return state;
    }

    ~State() {
        CloseDirectory();
        pending.Release();
        std::free(current);
    }

    int Parent() const { return above ? above->fd : rootParent; }
    const char* OwnName() const { return name ? name : root.Name(); }

    void CloseDirectory() {
        if (stream.IsValid())
            stream.Reset(); // closes fd with it
        else if (fd >= 0)
            close(fd);
        if (fd >= 0) {
            --chain->open;
            if (chain->firstOpen == this)
                chain->firstOpen = below && below->fd >= 0 ? below : nullptr;
        }
        fd = -1;
    }

    // Becomes the chain's deepest open walk with the directory just opened.
    void Adopt(int directory) {
        fd = directory;
        ++chain->open;
        if (!chain->firstOpen)
            chain->firstOpen = this;
    }

    // Reads the rest of the listing into memory and closes the directory, keeping what
    // knows it again. False, with it left open, when either cannot be had.
    bool Spare() {
        struct stat status;
        if (fstat(fd, &status) != 0)
            return false;
        if (!drained) {
            if (entryName) {
                std::size_t length = std::strlen(entryName) + 1;
                current = static_cast<char*>(std::malloc(length));
                if (!current)
                    return false;
                std::memcpy(current, entryName, length);
                entryName = current;
            }
            if (!stream.IsValid())
                stream.Reset(fdopendir(fd));
            if (!stream.IsValid())
                return false;
            {
                bool noted = true;
                while (const dirent* entry = readdir(stream.Get()))
                    if (!IsDotOrDotDot(entry->d_name) && !(noted = pending.Add(entry->d_name)))
                        break;
                drained = true;
                // Without memory for the rest it stays open; what was not noted stays on
                // the disk, and the directory's removal reports that.
                if (!noted)
                    return false;
            }
            drained = true;
        }
        device = status.st_dev;
        inode = status.st_ino;
        CloseDirectory();
        return true;
    }

    // Reopens this spared walk's directory through ".." of its child, open as child. False
    // when it is not the directory that was closed: the tree was moved meanwhile, and going
    // on could only act outside it.
    bool Reopen(int child) {
        int directory = openat(child, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (directory < 0)
            return false;
        struct stat status;
        if (fstat(directory, &status) != 0 || status.st_dev != device || status.st_ino != inode) {
            close(directory);
            return false;
        }
        // Deeper walks are all open: this one is the shallowest open one from now on.
        fd = directory;
        ++chain->open;
        chain->firstOpen = this;
        return true;
    }

    // Spares the shallowest open walks while the chain holds too many, never the newest
    // one's parent, which it lists from.
    void SpareAbove() {
        while (chain->open > kOpenLimit && chain->firstOpen && chain->firstOpen->below &&
               chain->firstOpen->below->below) {
            if (!chain->firstOpen->Spare())
                return;
        }
    }

    // The next entry's name, from the listing or from what was drained of it; known tells
    // whether the listing gave its kind, which is then in kind.
    const char* NextName(bool& known) {
        known = false;
        if (drained)
            return pending.Take();
        if (!stream.IsValid()) {
            stream.Reset(fdopendir(fd));
            if (!stream.IsValid())
                return nullptr;
        }
        for (;;) {
            const dirent* entry = readdir(stream.Get());
            if (!entry)
                return nullptr;
            if (IsDotOrDotDot(entry->d_name))
                continue;
            if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) {
                known = true;
                kind = entry->d_type == DT_DIR ? WalkEntryKind::Directory : WalkEntryKind::File;
            }
            return entry->d_name;
        }
    }
};

WalkStart DeleteWalk::Open(const wchar_t* path) noexcept {
    Close();
    mState = MakeState<State>();
    if (!mState || !mState->root.Open(path)) {
        Close();
        return WalkStart::Failed;
    }
    mState->rootParent = mState->root.Parent();
    int directory = -1;
    WalkStart start = mState->root.OpenTree(directory);
    // A link and an unlistable root are kept, so that RemoveLink and RemoveUnlistable can
    // act through the root.
    if (start == WalkStart::Opened)
        mState->Adopt(directory);
    else if (start != WalkStart::Link && start != WalkStart::Unlistable)
        Close();
    return start;
}

WalkStart DeleteWalk::OpenEntry(DeleteWalk& parent) noexcept {
    Close();
    State* above = parent.mState;
    if (!above || !above->entryName || above->fd < 0)
        return WalkStart::Failed;
    State* state = State::MakeNamed(above->entryName, std::strlen(above->entryName));
    if (!state)
        return WalkStart::Failed;
    int directory = openat(above->fd, state->name, kEntryFlags);
    if (directory < 0) {
        int reason = errno;
        FreeState(state);
        // Swapped for a link or a file since it was listed: never entered.
        if (reason == ENOTDIR || reason == ELOOP)
            return WalkStart::NotDirectory;
        return Unlistable(reason) ? WalkStart::Unlistable : WalkStart::Failed;
    }
    mState = state;
    mState->above = above;
    mState->chain = above->chain;
    above->below = mState;
    mState->Adopt(directory);
    mState->SpareAbove();
    return WalkStart::Opened;
}

WalkStart DeleteWalk::OpenClaimed(const StorageDirectory& sweepRoot, SweepClaim& claim,
                                  const wchar_t* name) noexcept {
    Close();
    Utf8Text bytes;
    if (!claim.mTaken || !claim.mState || !claim.mState->directory.IsValid() ||
        !sweepRoot.IsOpen() || !name || !ToSystemBytes(name, bytes))
        return WalkStart::Failed;
    mState = State::MakeNamed(bytes.Text(), bytes.Length());
    if (!mState)
        return WalkStart::Failed;
    mState->rootParent = posix::DescriptorOf(sweepRoot);
    // The very directory that the claim checked, not whatever the name leads to now.
    mState->Adopt(claim.mState->directory.Release());
    return WalkStart::Opened;
}

bool DeleteWalk::Next() noexcept {
    if (!mState || mState->fd < 0)
        return false;
    State& state = *mState;
    for (;;) {
        bool known = false;
        const char* name = state.NextName(known);
        if (!name) {
            state.entryName = nullptr;
            return false;
        }
        if (!known) {
            // A link, a name drained without its kind, or a file system that does not say:
            // looked at without following.
            struct stat status;
            if (fstatat(state.fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
                continue; // gone meanwhile
            state.kind = WalkEntryKind::File;
            if (S_ISDIR(status.st_mode))
                state.kind = WalkEntryKind::Directory;
            else if (S_ISLNK(status.st_mode) && fstatat(state.fd, name, &status, 0) == 0 &&
                     S_ISDIR(status.st_mode))
                state.kind = WalkEntryKind::DirectoryLink;
        }
        state.entryName = name;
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
    return mState && mState->entryName && mState->fd >= 0 &&
           unlinkat(mState->fd, mState->entryName, 0) == 0;
}

bool DeleteWalk::RemoveEntryLink() noexcept {
    // unlinkat without AT_REMOVEDIR removes the link itself and never a directory.
    return DeleteEntry();
}

bool DeleteWalk::RemoveEntryDirectory() noexcept {
    // Removes an empty directory only; a full one stays.
    return mState && mState->entryName && mState->fd >= 0 &&
           unlinkat(mState->fd, mState->entryName, AT_REMOVEDIR) == 0;
}

bool DeleteWalk::RemoveLink() noexcept {
    return mState && mState->fd < 0 && mState->root.RemoveIfLinkToDirectory();
}

bool DeleteWalk::RemoveUnlistable() noexcept {
    if (!mState || mState->fd >= 0 || mState->above)
        return false;
    return mState->root.RemoveIfEmptyDirectory();
}

bool DeleteWalk::Finish() noexcept {
    if (!mState || mState->fd < 0)
        return false;
    State& state = *mState;
    // Removed relative to its parent, which is reopened first when it was spared.
    if (state.above && state.above->fd < 0 && !state.above->Reopen(state.fd)) {
        Close();
        return false;
    }
    int parent = state.Parent();
    state.CloseDirectory();
    bool removed = unlinkat(parent, state.OwnName(), AT_REMOVEDIR) == 0;
    Close();
    return removed;
}

void DeleteWalk::Close() noexcept {
    if (!mState)
        return;
    if (mState->above)
        mState->above->below = nullptr;
    FreeState(mState);
}

} // namespace zyl::platform
