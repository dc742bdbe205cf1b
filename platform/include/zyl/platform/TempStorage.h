#pragma once

#include <cstddef>
#include <cstdint>

#include "zyl/platform/WideText.h"

namespace zyl::platform {

// The id of the running process, as the C runtime gives it.
int CurrentProcessId() noexcept;

// The calendar time in whole seconds since the start of 1970.
std::int64_t CalendarTimeSeconds() noexcept;

// What the temp root is followed by to give the directory that holds the activated
// directories, the sweep root, with its final separator. Win32: "\zyl\", the layout that
// every process there shares, read as the sweep root since the system takes both
// separators. POSIX: "zyl/", since a path built there holds "/" alone and never two in a
// row, and a "\" is no separator to the system.
const wchar_t* SweepRootFromTempRoot() noexcept;

// The longest directory path, in wide units, that CreateTempFile takes. Win32 leaves 14 of
// its 260 units for the name that it adds (GetTempFileNameW); POSIX leaves them of PATH_MAX.
std::size_t TempFileDirectoryLimit() noexcept;

// Creates a new, empty file in the directory, named the prefix, a hexadecimal number and
// the extension TMP, and gives its path: the directory as given, then the name. The file is
// made exclusively: an existing file is never reused or truncated. False, with nothing
// made, when the directory is missing or longer than TempFileDirectoryLimit(), or when
// every number is taken.
bool CreateTempFile(const wchar_t* directory, const wchar_t* prefix, WideText& path) noexcept;

// What keeps a directory from serving as a root of temporary storage (the user's private
// root, the sweep root). Such a root must be a real directory, no link, that this user owns
// and that neither group nor others may write to: whoever else could write to it would
// decide what the sweep deletes and where temporary files go. Win32 reads owner and writers
// from the directory's security descriptor: its owner may also be the local system or the
// Administrators group, and no one else may add, delete or rename entries in it or change
// its rules.
enum class RootProblem {
    None,
    Missing,      // nothing by that name, and it was not to be made
    NotMade,      // missing, and it could not be made
    NotDirectory, // a file, a FIFO, a device
    Link,         // a symbolic link, whatever it leads to
    OtherOwner,   // a directory of another user's (Win32: or one this user may not open)
    OpenToOthers, // group or others may write to it (Win32: anyone untrusted may change it)
    Unreadable,   // it cannot be opened or examined
};

// The words for the problems that each system's users name in their own terms, to follow
// "it " in a message (POSIX: "is a symbolic link"; Win32 names junctions and access rules).
struct RootProblemWords {
    const wchar_t* link;
    const wchar_t* otherOwner;
    const wchar_t* openToOthers;
};
extern const RootProblemWords kRootProblemWords;

// A directory of temporary storage held open, so that what is done in it stays in it when
// its path is changed from outside. POSIX holds a descriptor and works relative to it;
// Win32 works by the path, and holds each root that OpenRoot checked open without sharing
// its deletion, so that no one can rename it or put another in its place while it is held.
class StorageDirectory {
public:
    StorageDirectory() noexcept = default;
    StorageDirectory(const StorageDirectory&) = delete;
    StorageDirectory& operator=(const StorageDirectory&) = delete;
    ~StorageDirectory() { Close(); }

    // Opens the directory that the path names, links followed: a temp root as the user or
    // the host chose it. False when it names no directory that can be opened.
    bool OpenTempRoot(const wchar_t* path) noexcept;
    // Opens the entry of the parent (an open directory) as a root: checked on the opened
    // directory itself, so that a swap of the name cannot outrun the check. With make, a
    // missing entry is made, private to the user, first (Win32: with access rules of its own
    // for the user, the local system and Administrators, passed on to what is made in it).
    // None when it is held open.
    RootProblem OpenRoot(const StorageDirectory& parent, const wchar_t* name, bool make) noexcept;
    // Opens the entry of the parent as an activated directory: a real directory of this
    // user's, which is then kept to the user alone (0700 on POSIX; on Win32 access rules for
    // the user, the local system and Administrators alone). False when it is not one.
    bool OpenActivated(const StorageDirectory& parent, const wchar_t* name) noexcept;
    // True when the open directory holds an entry of the name, of whatever kind.
    bool HoldsEntry(const wchar_t* name) const noexcept;
    // As CreateTempFile, but the file is made in this open directory; the path given is
    // shownDirectory (the directory's text as the caller knows it) followed by the name.
    // POSIX: numbers are tried on from the one after the last name made here, since the
    // directory is the handler's own and no other name is in the way; the exclusive create
    // decides. Win32: the system's own numbering.
    bool CreateTempFile(const wchar_t* shownDirectory, const wchar_t* prefix,
                        WideText& path) const noexcept;
    // True when the path names this directory, opened by OpenActivated: one lookup of the
    // path, compared with the open directory (POSIX: its device and inode), so that a
    // directory deleted, moved away or put in its place gives false. Win32: when the path
    // names a directory.
    bool IsNamedBy(const wchar_t* path) const noexcept;

    // True when group or others may write to the open directory (POSIX); a temp root of
    // that kind is not used directly, only the user's own directory in it. Win32: false, as
    // its temp roots keep the sweep root in them, and the sweep root's own owner and rules
    // are checked instead.
    bool IsOpenToOthers() const noexcept;

    bool IsOpen() const noexcept { return mState != nullptr; }
    void Close() noexcept;

    // The backend's hold on the open directory, in memory of the C runtime's; null when it
    // is closed. The platform's own walks read it (StorageDirectoryState.h in each backend).
    struct State;
    const State* Held() const noexcept { return mState; }

private:
    friend RootProblem OpenFallbackRoot(bool make, StorageDirectory& own, WideText& path) noexcept;

    State* mState = nullptr;
};

// Why a temp root that OpenTempRoot would not open is of no use: Missing when nothing
// stands at the path, NotDirectory when something else does, Unreadable otherwise.
RootProblem WhyTempRootNotOpened(const wchar_t* path) noexcept;

// The name of the user's own directory in a temp root that others may write to:
// "zyl-<uid>" (Win32, whose roots never need one: "zyl-user"). False when memory runs out.
bool PrivateRootName(WideText& name) noexcept;

// Which directory serves as the user's private root in a temp root that others may write
// to. Normally the user's own directory there, "zyl-<uid>". Anyone who may write to the
// shared root can take that name first (a file, a link, a FIFO, a directory of their own),
// so when it is refused, a root elsewhere that no other user can make serves instead, and
// nothing is made under the refused name: one planted name does not deny the user
// temporary storage.
struct PrivateRootChoice {
    // The private root in use, with its final "/"; empty when there is none to use (memory
    // ran out, or the name was refused and there is no root elsewhere).
    WideText path;
    // What keeps path from use: None when it is open; Missing when it does not exist and
    // was not to be made; any other problem when it was refused too.
    RootProblem problem = RootProblem::None;
    // When the user's own directory in the shared root was refused: its path, without a
    // final separator, and what is wrong with it. None when it is the one in use.
    WideText refused;
    RootProblem refusedProblem = RootProblem::None;
};

// Opens the user's private root in the open temp root shared, whose text sharedText ends
// with a separator, as PrivateRootChoice describes; each root is checked as OpenRoot checks
// it, and made, private, when missing and make is set. True with own open.
bool OpenPrivateRoot(const StorageDirectory& shared, const wchar_t* sharedText, bool make,
                     StorageDirectory& own, PrivateRootChoice& choice) noexcept;

// The private root that stands in for a refused "zyl-<uid>" (Win32: a refused sweep root in
// the temp root): POSIX: $XDG_RUNTIME_DIR/zyl when that variable names a directory that is
// the user's alone (owned, and no one else may write to it), else $HOME/.cache/zyl-tmp
// (.cache made 0700 when missing and make is set). Win32: %LOCALAPPDATA%\zyl-tmp, in the
// user's profile, whose own rules must be the user's alone too. Opened and checked as
// OpenRoot does. path receives its path with a final separator, empty when the environment
// names none; the problem is None when own is open.
RootProblem OpenFallbackRoot(bool make, StorageDirectory& own, WideText& path) noexcept;

// Whether a sweep root refused in a temp root that is not open to others gets a private root
// that stands in for it. POSIX: no, as such a temp root is the user's own, and so is what is
// wrong in it. Win32: yes, as its temp roots are not examined: a host may set one that every
// user can write to, where anyone may have taken the name "zyl" first.
bool StandsInForRefusedSweepRoot() noexcept;

// As TempRoot (FileSystem.h); choice tells which private root was used when the temp root
// that the environment gives is one that others may write to (POSIX), and why none was
// when it gives none for that reason. Its refusedProblem is None when no refusal is news.
bool TempRoot(WideText& out, PrivateRootChoice& choice) noexcept;

// Where opening a sweep root from its temp root stopped.
enum class RootStage { TempRoot, PrivateRoot, SweepRoot };

// How far opening a sweep root from its temp root came.
struct SweepRootOpening {
    // The directory that the sweep root "zyl" lies in, with its final separator: the temp
    // root as given, or, when others may write to the temp root or (Win32) its "zyl" was
    // refused, the user's private root.
    WideText base;
    // The private root's choice when others may write to the temp root or its "zyl" was
    // refused; untouched when "zyl" lies in the temp root itself.
    PrivateRootChoice privateRoot;
    // When the opening failed: at which root, and what is wrong with it. The problem is
    // None when memory ran out.
    RootStage stoppedAt = RootStage::TempRoot;
    RootProblem problem = RootProblem::None;
};

// Opens the sweep root as temporary storage reaches it: the temp root, the user's private
// root when group or others may write to the temp root (Win32: when the temp root's own
// "zyl" is refused, see StandsInForRefusedSweepRoot), then "zyl", each opened and
// checked relative to the one before, never through a path that a swap could redirect.
// Missing private and sweep roots are made when make is true; a missing temp root never
// is (whoever gave it decides how). True with sweepRoot open; false with how telling where
// it stopped.
bool OpenSweepRoot(const wchar_t* tempRoot, bool make, StorageDirectory& sweepRoot,
                   SweepRootOpening& how) noexcept;

// The entries of an open directory that are directories themselves and no links, "." and
// ".." left out, one at a time, read through the open directory.
class StorageListing {
public:
    StorageListing() noexcept = default;
    StorageListing(const StorageListing&) = delete;
    StorageListing& operator=(const StorageListing&) = delete;
    ~StorageListing();

    // Starts the listing; false when the directory cannot be read.
    bool Start(const StorageDirectory& directory) noexcept;
    // Moves to the next directory; false when there is none. Its name is valid until then.
    bool Next() noexcept;
    const wchar_t* Name() const noexcept { return mName.Text(); }

    struct State; // the backend's, in memory of the C runtime's; null when not listing

private:
    State* mState = nullptr;
    WideText mName;
};

// How long a directory under the sweep root is safe from the sweep after it was last
// written: an owner that is starting has made its directory but not yet opened its marker.
constexpr std::int64_t kSweepGraceSeconds = 10;

// The sweep's hold on one directory under the sweep root, from its check to the end of its
// delete. Live owners mark their directory with a marker file opened by OpenStream with
// mode "D". On Win32 such a file exists only while it is open, so a listed marker means a
// live owner. On POSIX a killed owner leaves its marker behind, so a marker means a live
// owner only while another open stream holds its lock; the claim takes the marker's lock
// (the directory's when there is no marker) exclusively and keeps it until it goes, so no
// owner can take up the directory while the sweep deletes it.
class SweepClaim {
public:
    SweepClaim() noexcept = default;
    SweepClaim(const SweepClaim&) = delete;
    SweepClaim& operator=(const SweepClaim&) = delete;
    ~SweepClaim(); // lets the hold go

    // True when the sweep may delete the entry name of the open sweep root: it is a
    // directory and no link, it is at least kSweepGraceSeconds old by its last write, it
    // is the user's own (POSIX), and its marker shows no live owner. markerListed tells that
    // a listing of the directory's files (a derived handler's) showed the marker: it then
    // counts as live unless the platform shows that marker's owner gone (POSIX: the file is
    // there and its lock is free). False leaves the directory alone and holds nothing.
    bool Take(const StorageDirectory& sweepRoot, const wchar_t* name, const wchar_t* markerName,
              bool markerListed = false) noexcept;

    // Deletes the directory that Take claimed, with everything in it, relative to the open
    // sweep root and never through a link: on POSIX the very directory that Take checked.
    // False when anything stays (it waits for a later sweep) or nothing was claimed.
    bool Delete(const StorageDirectory& sweepRoot, const wchar_t* name) noexcept;

private:
    friend class DeleteWalk; // takes the claimed directory over

    // The backend's, in memory of the C runtime's: on POSIX the lock and the claimed
    // directory; Win32 holds nothing and never makes one.
    struct State;
    State* mState = nullptr;
    bool mTaken = false;
};

} // namespace zyl::platform
