#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "Handles.h"
#include "StorageDirectoryState.h"
#include "SweepClaimState.h"
#include "TreeDeleteCore.h"
#include "common/RuntimeHeap.h"
#include "zyl/platform/TempStorage.h"
#include "zyl/platform/Text.h"

namespace zyl::platform {
namespace {

// Opens the marker in the directory into the holder, to be locked; leaves the holder empty
// when there is none that a live owner could hold: missing, a link, or no regular file (a
// FIFO must not block the sweep).
void OpenMarker(int directory, const char* name, posix::ScopedDescriptor& marker) {
    marker.Reset(openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat entry;
    if (marker.IsValid() && (fstat(marker.Get(), &entry) != 0 || !S_ISREG(entry.st_mode)))
        marker.Reset();
}

// True while the entry of the parent, not followed if a link, names the directory open as
// the descriptor.
bool NamesDirectory(int parent, const char* name, int directory) {
    struct stat named, opened;
    return fstatat(parent, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           fstat(directory, &opened) == 0 && S_ISDIR(named.st_mode) &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

} // namespace

SweepClaim::~SweepClaim() {
    FreeState(mState);
}

bool SweepClaim::Take(const StorageDirectory& sweepRoot, const wchar_t* name,
                      const wchar_t* markerName, bool markerListed) noexcept {
    Utf8Text entryName;
    Utf8Text marker;
    if (mTaken || !sweepRoot.IsOpen() || !name || !markerName || !ToSystemBytes(name, entryName) ||
        !ToSystemBytes(markerName, marker))
        return false;
    // Relative to the open sweep root and never through a link: what is claimed lies in it.
    posix::ScopedDescriptor opened(
        openat(posix::DescriptorOf(sweepRoot), entryName.Text(),
               O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat entry;
    if (!opened.IsValid() || fstat(opened.Get(), &entry) != 0 || entry.st_uid != geteuid())
        return false;
    // A last write in the future (a clock set back) counts as young: the directory waits.
    std::int64_t age = CalendarTimeSeconds() - static_cast<std::int64_t>(entry.st_mtime);
    if (age < kSweepGraceSeconds)
        return false;

    // Every live owner holds its marker locked, shared; an exclusive lock is refused while
    // one does. Without a marker the directory itself is locked, so two sweeps keep apart.
    posix::ScopedDescriptor held;
    OpenMarker(opened.Get(), marker.Text(), held);
    // A marker that a listing showed and the directory does not hold at all can have no
    // owner that ended: whoever listed it keeps the directory.
    struct stat listed;
    if (markerListed && !held.IsValid() &&
        fstatat(opened.Get(), marker.Text(), &listed, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!held.IsValid())
        held.Reset(fcntl(opened.Get(), F_DUPFD_CLOEXEC, 0)); // the lock outlives the delete's
    if (!held.IsValid() || flock(held.Get(), LOCK_EX | LOCK_NB) != 0)
        return false;
    // The claim holds only while the name still names the directory that was checked: its
    // owner may have removed it meanwhile and made a new one under the same name, young and
    // locked, which the checks above never saw, and the delete's last step goes by the name.
    if (!NamesDirectory(posix::DescriptorOf(sweepRoot), entryName.Text(), opened.Get()))
        return false;
    mState = MakeState<State>();
    if (!mState)
        return false;
    mState->held.Reset(held.Release());
    mState->directory.Reset(opened.Release());
    mTaken = true;
    return true;
}

bool SweepClaim::Delete(const StorageDirectory& sweepRoot, const wchar_t* name) noexcept {
    Utf8Text entryName;
    if (!mTaken || !mState || !mState->directory.IsValid() || !sweepRoot.IsOpen() || !name ||
        !ToSystemBytes(name, entryName))
        return false;
    // The walk takes the descriptor over.
    return posix::DeleteTreeIn(posix::DescriptorOf(sweepRoot), entryName.Text(),
                               mState->directory.Release());
}

} // namespace zyl::platform
