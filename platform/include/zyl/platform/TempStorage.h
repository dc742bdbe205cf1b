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

// Keeps a directory that the user owns to the user alone: mode 0700 on POSIX. Win32 does
// nothing, as a new directory there takes the access rules of the user's temp root. False
// when the path names no directory of the user's, or the mode cannot be set.
bool RestrictToOwner(const wchar_t* directory) noexcept;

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

    // True when the sweep may delete the directory: it is a directory and no link, it is
    // at least kSweepGraceSeconds old by its last write, it is the user's own (POSIX), and
    // its marker shows no live owner. markerListed tells whether the directory's listing
    // of files holds markerName. False leaves the directory alone and holds nothing.
    bool Take(const wchar_t* directory, const wchar_t* markerName, bool markerListed) noexcept;

private:
    [[maybe_unused]] int mHeld = -1; // POSIX: the descriptor that holds the lock; Win32 none
};

} // namespace zyl::platform
