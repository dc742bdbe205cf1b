#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "Handles.h"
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

} // namespace

SweepClaim::~SweepClaim() {
    if (mHeld >= 0)
        close(mHeld);
}

bool SweepClaim::Take(const StorageDirectory& sweepRoot, const wchar_t* name,
                      const wchar_t* markerName) noexcept {
    Utf8Text entryName;
    Utf8Text marker;
    if (mHeld >= 0 || !sweepRoot.IsOpen() || !name || !markerName || !ToUtf8(name, entryName) ||
        !ToUtf8(markerName, marker))
        return false;
    // Relative to the open sweep root and never through a link: what is claimed lies in it.
    posix::ScopedDescriptor opened(
        openat(static_cast<int>(sweepRoot.mHandle), entryName.Text(),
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
    if (!held.IsValid())
        held.Reset(opened.Release());
    if (flock(held.Get(), LOCK_EX | LOCK_NB) != 0)
        return false;
    mHeld = held.Release();
    return true;
}

} // namespace zyl::platform
