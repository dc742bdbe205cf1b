#include "SweepClaim.h"

#include <cstdlib>
#include <cwchar>

#include "Handles.h"
#include "LongPath.h"
#include "ReadOnlyClear.h"
#include "RelativeFiles.h"
#include "StorageDirectoryState.h"
#include "TreeDeleteCore.h"
#include "common/DotNames.h"
#include "zyl/platform/TempStorage.h"

namespace zyl::platform {

namespace win32 {

HANDLE OpenClaimedParent(const wchar_t* sweepRoot, const wchar_t* name) noexcept {
    if (!name || !*name || IsDotOrDotDot(name) || std::wcspbrk(name, L"/\\:"))
        return INVALID_HANDLE_VALUE;
    ClearReadOnlyInEntry(sweepRoot, name);
    LongPath root;
    if (!root.SetTree(sweepRoot))
        return INVALID_HANDLE_VALUE;
    return OpenDirectoryAt(root.Text());
}

} // namespace win32

// Win32's claim holds nothing past Take (see below), so it never makes a State.
SweepClaim::~SweepClaim() = default;

// A marker opened delete-on-close vanishes with its last handle, however its process ends:
// a marker file that stands is a live owner, and nothing needs to be held.
bool SweepClaim::Take(const StorageDirectory& sweepRoot, const wchar_t* name,
                      const wchar_t* markerName, bool markerListed) noexcept {
    if (markerListed || !sweepRoot.IsOpen() || !name || !markerName)
        return false;
    std::size_t rootLength = win32::PathOf(sweepRoot).Length();
    std::size_t nameLength = std::wcslen(name);
    std::size_t markerLength = std::wcslen(markerName);
    std::size_t length = rootLength + nameLength + 1 + markerLength;
    auto* path = static_cast<wchar_t*>(std::malloc((length + 1) * sizeof(wchar_t)));
    if (!path)
        return false;
    std::wmemcpy(path, win32::PathOf(sweepRoot).Text(), rootLength);
    std::wmemcpy(path + rootLength, name, nameLength);
    path[rootLength + nameLength] = L'/';
    std::wmemcpy(path + rootLength + nameLength + 1, markerName, markerLength + 1);
    DWORD marker = GetFileAttributesW(path);
    path[rootLength + nameLength] = 0;
    WIN32_FILE_ATTRIBUTE_DATA entry;
    bool found = GetFileAttributesExW(path, GetFileExInfoStandard, &entry);
    std::free(path);
    // A marker that is a directory is no marker: no owner can hold it open.
    if (!found || (marker != INVALID_FILE_ATTRIBUTES && !(marker & FILE_ATTRIBUTE_DIRECTORY)))
        return false;
    // Links and junctions are not activated directories; the sweep leaves them alone.
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    auto ticks = [](const FILETIME& time) {
        return static_cast<long long>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) |
                                      time.dwLowDateTime);
    };
    // File times count 100-nanosecond ticks. A last write in the future (a clock set back)
    // counts as young: the directory waits.
    long long age = ticks(now) - ticks(entry.ftLastWriteTime);
    mTaken = age >= kSweepGraceSeconds * 10000000LL;
    return mTaken;
}

bool SweepClaim::Delete(const StorageDirectory& sweepRoot, const wchar_t* name) noexcept {
    if (!mTaken || !sweepRoot.IsOpen())
        return false;
    win32::ScopedFileHandle parent(win32::OpenClaimedParent(win32::PathOf(sweepRoot).Text(), name));
    // The tree walk treats a reparse point as a leaf, removed as itself.
    return parent.IsValid() && win32::DeleteTreeIn(parent.Get(), name);
}

} // namespace zyl::platform
