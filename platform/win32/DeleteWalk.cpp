// One directory of a delete walk whose client sees every entry: held open by its handle,
// listed through it, every entry opened relative to it as itself and deleted through a
// handle of its own. A reparse point is yielded as a link and never entered.
#include <windows.h>

#include <cstdlib>

#include "Handles.h"
#include "RelativeFiles.h"
#include "StorageDirectoryState.h"
#include "SweepClaim.h"
#include "TreeRoot.h"
#include "common/RuntimeHeap.h"
#include "zyl/platform/TempStorage.h"
#include "zyl/platform/TreeDelete.h"

namespace zyl::platform {
namespace {

constexpr DWORD kListingBytes = 64 * 1024;

constexpr DWORD kDirectory = FILE_ATTRIBUTE_DIRECTORY;
constexpr DWORD kLink = FILE_ATTRIBUTE_REPARSE_POINT;

} // namespace

struct DeleteWalk::State {
    win32::TreeRoot root; // for a tree's root: what holds it
    bool isRoot = false;
    bool link = false; // a root that is a link to a directory: the handle is the link's
    win32::ScopedFileHandle directory;
    unsigned char* listing = nullptr; // the last listing call's entries
    std::size_t next = 0;             // where the next of them starts
    bool filled = false;              // whether listing holds entries not yet taken
    bool started = false;
    bool ended = false;
    bool current = false;
    DWORD attributes = 0;
    wchar_t name[win32::kNameUnits] = {};

    ~State() { std::free(listing); }

    // Moves to the next entry of the listing; false at its end.
    bool Advance() {
        for (;;) {
            if (!filled) {
                if (ended)
                    return false;
                if (!listing &&
                    !(listing = static_cast<unsigned char*>(std::malloc(kListingBytes))))
                    return false;
                FILE_INFO_BY_HANDLE_CLASS kind =
                    started ? FileIdBothDirectoryInfo : FileIdBothDirectoryRestartInfo;
                started = true;
                if (!GetFileInformationByHandleEx(directory.Get(), kind, listing, kListingBytes)) {
                    ended = true;
                    return false;
                }
                filled = true;
                next = 0;
            }
            auto* entry = reinterpret_cast<FILE_ID_BOTH_DIR_INFO*>(listing + next);
            if (entry->NextEntryOffset == 0)
                filled = false;
            else
                next += entry->NextEntryOffset;
            if (!win32::ListedName(*entry, name))
                continue;
            attributes = entry->FileAttributes;
            return true;
        }
    }
};

WalkStart DeleteWalk::Open(const wchar_t* path) noexcept {
    Close();
    mState = MakeState<State>();
    if (!mState)
        return WalkStart::Failed;
    mState->isRoot = true;
    if (!mState->root.Open(path)) {
        Close();
        return WalkStart::Failed;
    }
    mState->directory.Reset(win32::OpenRelative(mState->root.Parent(), mState->root.Name(), true));
    if (!mState->directory.IsValid()) {
        Close();
        return WalkStart::Failed; // nothing there, or a file
    }
    if (win32::AttributesOf(mState->directory.Get()) & kLink) {
        mState->link = true;
        return WalkStart::Link;
    }
    return WalkStart::Opened;
}

WalkStart DeleteWalk::OpenEntry(DeleteWalk& parent) noexcept {
    Close();
    State* above = parent.mState;
    if (!above || !above->current)
        return WalkStart::Failed;
    mState = MakeState<State>();
    if (!mState)
        return WalkStart::Failed;
    mState->directory.Reset(win32::OpenRelative(above->directory.Get(), above->name, true));
    // Swapped for a file or a link since it was listed: never entered.
    if (!mState->directory.IsValid() || (win32::AttributesOf(mState->directory.Get()) & kLink)) {
        Close();
        return WalkStart::NotDirectory;
    }
    return WalkStart::Opened;
}

WalkStart DeleteWalk::OpenClaimed(const StorageDirectory& sweepRoot, SweepClaim& claim,
                                  const wchar_t* name) noexcept {
    Close();
    if (!claim.mTaken || !sweepRoot.IsOpen())
        return WalkStart::Failed;
    win32::ScopedFileHandle holder(win32::OpenClaimedParent(win32::PathOf(sweepRoot).Text(), name));
    if (!holder.IsValid())
        return WalkStart::Failed;
    mState = MakeState<State>();
    if (!mState)
        return WalkStart::Failed;
    // Opened as itself relative to the sweep root: a link or junction under the name is no
    // directory of the sweep's.
    mState->directory.Reset(win32::OpenRelative(holder.Get(), name, true));
    if (!mState->directory.IsValid() || (win32::AttributesOf(mState->directory.Get()) & kLink)) {
        Close();
        return WalkStart::Failed;
    }
    return WalkStart::Opened;
}

bool DeleteWalk::Next() noexcept {
    if (!mState || mState->link)
        return false;
    mState->current = mState->Advance();
    return mState->current;
}

const wchar_t* DeleteWalk::Name() noexcept {
    return mState && mState->current ? mState->name : L"";
}

WalkEntryKind DeleteWalk::Kind() const noexcept {
    if (!mState || !mState->current || !(mState->attributes & kDirectory))
        return WalkEntryKind::File;
    return (mState->attributes & kLink) ? WalkEntryKind::DirectoryLink : WalkEntryKind::Directory;
}

bool DeleteWalk::DeleteEntry() noexcept {
    return mState && mState->current && win32::DeleteLeaf(mState->directory.Get(), mState->name);
}

bool DeleteWalk::RemoveEntryLink() noexcept {
    return DeleteEntry(); // opened as itself, the link goes and never what it names
}

bool DeleteWalk::RemoveEntryDirectory() noexcept {
    // Opened for deletion alone, without the right to list: a directory that is not empty
    // refuses.
    return DeleteEntry();
}

bool DeleteWalk::RemoveUnlistable() noexcept {
    return false; // Open never gives Unlistable here: an entry that cannot be listed fails
}

bool DeleteWalk::RemoveLink() noexcept {
    if (!mState || !mState->link)
        return false;
    bool marked = win32::MarkForDeletion(mState->directory.Get());
    Close();
    return marked;
}

bool DeleteWalk::Finish() noexcept {
    if (!mState || mState->link || !mState->directory.IsValid())
        return false;
    bool marked = win32::MarkForDeletion(mState->directory.Get());
    mState->directory.Reset(); // the directory goes as its handle closes
    // A tree's root is looked at once more: another program's handle keeps a deleted
    // directory's name until it closes.
    bool removed = marked && (!mState->isRoot ||
                              GetFileAttributesW(mState->root.Path()) == INVALID_FILE_ATTRIBUTES);
    Close();
    return removed;
}

void DeleteWalk::Close() noexcept {
    FreeState(mState);
}

} // namespace zyl::platform
