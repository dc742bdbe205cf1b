#pragma once

#include <cstdint>

namespace zyl::platform {

class StorageDirectory;
class SweepClaim;

// Deleting a directory with everything below it, in a way that cannot be led out of the
// tree. On POSIX every directory is held open while the walk works in it and every entry is
// named relative to it, so a directory swapped for a link after it was listed is removed as
// a link and never entered; paths longer than the system's limit are no obstacle. On Win32
// a reparse point (a link, a junction) is a leaf, removed as itself; a read-only entry stays,
// its attribute unchanged, and so does every directory above it; an entry that another
// program holds open without sharing its deletion is waited for, about a second at most,
// before it stays; long paths are reached in their "\\?\" form.

// Deletes the directory at path with everything below it. Any depth; a bounded number of
// open handles; a stack use that does not grow with depth. A path that is a link to a
// directory loses the link alone. False when anything stays, when the path names no
// directory, and when its last component (after final separators) is "." or "..", or there
// is none (a root): nothing is deleted then.
bool DeleteTree(const wchar_t* path) noexcept;

// Win32: clears the read-only attribute of the directory at path and of every entry below
// it, at any depth, so that a delete can take them all. Every entry is opened relative to its
// directory as itself: a reparse point loses the attribute as itself and is never entered.
// Only temporary storage calls it, for directories of its own (the activated directory at
// Clear, a claimed one at the sweep); no delete above changes an attribute. POSIX: nothing,
// as no attribute there keeps its owner from deleting an entry.
void ClearReadOnlyInTree(const wchar_t* path) noexcept;

// The kinds of entry a walk yields.
enum class WalkEntryKind {
    File,          // anything that is not a directory, a link to a file among them
    Directory,     // a directory that the walk may enter
    DirectoryLink, // a link or junction to a directory: removed as a link, never entered
};

// How opening a directory for a walk came out.
enum class WalkStart {
    Opened,
    Link,         // the directory is a link to one: RemoveLink removes the link alone
    NotDirectory, // of an entry: it is no longer a directory; its parent's DeleteEntry takes it
    Unlistable,   // a directory that may not be listed (POSIX mode 0, 0333): removed only when
                  // empty, by the parent's RemoveEntryDirectory or, for a root, RemoveUnlistable
    Failed,       // nothing there, not a directory, no access, or a name that is refused
};

// One directory of a delete walk whose client decides for each entry (a handler that must
// see every removal): the directory held open, its entries yielded one at a time in the
// listing's order ("." and ".." never), and the current one deleted relative to it. A
// client enters a subdirectory with a walk of its own on the entry and recurses, one call
// per level; the walks of one tree hold a bounded number of directories open at any depth
// (POSIX: the shallower ones read the rest of their listing into memory and are reopened,
// checked, on the way back; Win32 has no limit to keep to). The walks of one tree are used
// by one thread at a time, which need not be the same one throughout.
class DeleteWalk {
public:
    DeleteWalk() noexcept = default;
    DeleteWalk(const DeleteWalk&) = delete;
    DeleteWalk& operator=(const DeleteWalk&) = delete;
    ~DeleteWalk() { Close(); }

    // Opens the tree's root; its last component is checked as DeleteTree checks it.
    WalkStart Open(const wchar_t* path) noexcept;
    // Opens the parent's current entry, which the parent yielded as a Directory.
    WalkStart OpenEntry(DeleteWalk& parent) noexcept;
    // Opens the directory that the claim took in the open sweep root, under its name, as a
    // tree's root: on POSIX the very directory that the claim checked (the walk takes it
    // over from the claim), never what the name may lead to by now.
    WalkStart OpenClaimed(const StorageDirectory& sweepRoot, SweepClaim& claim,
                          const wchar_t* name) noexcept;
    // Moves to the next entry; false at the end of the listing.
    bool Next() noexcept;
    // The current entry's name, without its directory; valid until Next.
    const wchar_t* Name() noexcept;
    WalkEntryKind Kind() const noexcept;
    // Deletes the current entry, which must not be a directory (a link goes as a link).
    bool DeleteEntry() noexcept;
    // Removes the current entry, a link to a directory, as a link.
    bool RemoveEntryLink() noexcept;
    // Removes the current entry, a directory, when it is empty (one that OpenEntry found
    // Unlistable); false when anything is in it.
    bool RemoveEntryDirectory() noexcept;
    // After Open gave Link: removes that link alone.
    bool RemoveLink() noexcept;
    // After Open gave Unlistable: removes that directory when it is empty.
    bool RemoveUnlistable() noexcept;
    // Ends the listing and removes the directory itself; false when it stays.
    bool Finish() noexcept;
    void Close() noexcept;

private:
    struct State; // the backend's, in memory of the C runtime's
    State* mState = nullptr;
};

} // namespace zyl::platform
