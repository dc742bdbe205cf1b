#include <windows.h>

#include <cstdlib>
#include <cwchar>

#include "../common/JoinedText.h"
#include "Handles.h"
#include "PrivateAccess.h"
#include "StorageDirectoryState.h"
#include "common/RuntimeHeap.h"
#include "zyl/platform/FileSystem.h"
#include "zyl/platform/TempStorage.h"

namespace zyl::platform {
namespace {

// The parent's path (ending in "/") followed by the name and, when asked, a final "/".
bool Join(const WideText& parent, const wchar_t* name, bool separator, WideText& out) {
    std::size_t nameLength = std::wcslen(name);
    // With the parent "C:/t/", the name "ab" and a separator, length is 5 + 2 + 1 = 8 and the "/"
    // lands at index 7. The buffer gets no terminating zero, so Assign is told the length.
    std::size_t length = parent.Length() + nameLength + (separator ? 1 : 0);
    auto* units = static_cast<wchar_t*>(std::malloc((length + 1) * sizeof(wchar_t)));
    if (!units)
        return false;
    std::wmemcpy(units, parent.Text(), parent.Length());
    std::wmemcpy(units + parent.Length(), name, nameLength);
    if (separator)
        units[length - 1] = L'/';
    bool ok = out.Assign(units, length);
    std::free(units);
    return ok;
}

// A directory and no reparse point (a link or a junction).
bool IsRealDirectory(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// What a root is opened with: enough to list it and read its rules. Its sharing leaves out
// deletion, so that while it is held nobody can rename it or put another in its place, and
// the path that the work in it goes by keeps naming the directory that was checked.
constexpr DWORD kRootAccess =
    FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | READ_CONTROL | SYNCHRONIZE;
constexpr DWORD kRootSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens the entry itself: a junction or a symbolic link is held as the link, not followed.
HANDLE OpenEntry(const wchar_t* path, DWORD access = kRootAccess, DWORD sharing = kRootSharing) {
    return CreateFileW(path, access, sharing, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// What an entry that would not open is, by its path's attributes.
RootProblem WhyNotOpened(const wchar_t* path, DWORD openError) {
    if (openError == ERROR_FILE_NOT_FOUND || openError == ERROR_PATH_NOT_FOUND)
        return RootProblem::Missing;
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return RootProblem::Unreadable;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return RootProblem::Link;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return RootProblem::NotDirectory;
    // A directory whose rules keep this user out is most likely another user's.
    return openError == ERROR_ACCESS_DENIED ? RootProblem::OtherOwner : RootProblem::Unreadable;
}

// The user's local application data (%LOCALAPPDATA%, in the profile, which no other user may
// write to) with one final "\"; false when it is unset or not absolute (a relative one would
// follow the current directory).
bool LocalApplicationData(WideText& out) {
    wchar_t units[MAX_PATH];
    DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", units, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    auto separator = [](wchar_t unit) { return unit == L'\\' || unit == L'/'; };
    bool drive = length >= 3 && units[1] == L':' && separator(units[2]);
    bool network = length >= 2 && separator(units[0]) && separator(units[1]);
    if (!drive && !network)
        return false;
    while (length > 3 && separator(units[length - 1]))
        --length;
    if (!separator(units[length - 1]))
        units[length++] = L'\\';
    return out.Assign(units, length);
}

// The state of a directory held by the parent's path followed by the name and a final "/";
// null when memory runs out.
StorageDirectory::State* HoldPath(const WideText& parent, const wchar_t* name) {
    auto* state = MakeState<StorageDirectory::State>();
    if (state && !Join(parent, name, true, state->path))
        FreeState(state);
    return state;
}

} // namespace

bool StorageDirectory::OpenTempRoot(const wchar_t* path) noexcept {
    Close();
    if (!path || !*path)
        return false;
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    std::size_t length = std::wcslen(path);
    bool separated = path[length - 1] == L'/' || path[length - 1] == L'\\';
    WideText given;
    if (!given.Assign(path, separated ? length - 1 : length))
        return false;
    mState = HoldPath(given, L"");
    return mState != nullptr;
}

RootProblem StorageDirectory::OpenRoot(const StorageDirectory& parent, const wchar_t* name,
                                       bool make) noexcept {
    Close();
    WideText path;
    if (!parent.IsOpen() || !name || !Join(parent.mState->path, name, false, path))
        return RootProblem::Unreadable;
    win32::ScopedFileHandle opened(OpenEntry(path.Text()));
    if (!opened.IsValid()) {
        RootProblem problem = WhyNotOpened(path.Text(), GetLastError());
        if (problem != RootProblem::Missing || !make)
            return problem;
        // Made private; one that another process made in the meantime is checked as found.
        if (!win32::MakePrivateDirectory(path.Text()) && GetLastError() != ERROR_ALREADY_EXISTS)
            return RootProblem::NotMade;
        opened.Reset(OpenEntry(path.Text()));
        if (!opened.IsValid())
            return WhyNotOpened(path.Text(), GetLastError());
    }
    RootProblem problem = win32::WhyNotPrivateRoot(opened.Get());
    if (problem != RootProblem::None)
        return problem;
    if (!(mState = HoldPath(parent.mState->path, name)))
        return RootProblem::Unreadable;
    mState->root.Reset(opened.Release());
    return RootProblem::None;
}

bool StorageDirectory::OpenActivated(const StorageDirectory& parent, const wchar_t* name) noexcept {
    Close();
    WideText path;
    if (!parent.IsOpen() || !name || !Join(parent.mState->path, name, false, path))
        return false;
    // Checked and made the user's alone on the directory itself, never through a link; the
    // rules it took over from the sweep root may let others read it. Not held: it goes when
    // the handler clears it.
    win32::ScopedFileHandle opened(OpenEntry(path.Text(), kRootAccess | WRITE_DAC, kShareAll));
    if (!opened.IsValid() || win32::WhyNotPrivateRoot(opened.Get()) != RootProblem::None ||
        !win32::KeepPrivate(opened.Get()))
        return false;
    mState = HoldPath(parent.mState->path, name);
    return mState != nullptr;
}

bool StorageDirectory::HoldsEntry(const wchar_t* name) const noexcept {
    WideText path;
    if (!IsOpen() || !name || !Join(mState->path, name, false, path))
        return true; // what cannot be looked at counts as taken
    return GetFileAttributesW(path.Text()) != INVALID_FILE_ATTRIBUTES ||
           GetLastError() != ERROR_FILE_NOT_FOUND;
}

// Nothing is held open to compare with: the path naming a directory is the check, as the
// handler's IsDirectory makes it.
bool StorageDirectory::IsNamedBy(const wchar_t* path) const noexcept {
    if (!IsOpen() || !path)
        return false;
    std::uint32_t attributes = GetAttributes(path);
    return attributes != kNoAttributes && (attributes & kAttributeDirectory) != 0;
}

bool StorageDirectory::IsOpenToOthers() const noexcept {
    return false;
}

void StorageDirectory::Close() noexcept {
    FreeState(mState);
}

bool PrivateRootName(WideText& name) noexcept {
    return name.Assign(L"zyl-user");
}

bool StandsInForRefusedSweepRoot() noexcept {
    return true;
}

RootProblem OpenFallbackRoot(bool make, StorageDirectory& own, WideText& path) noexcept {
    own.Close();
    path.Assign(L"");
    WideText local;
    if (!LocalApplicationData(local) || !JoinText(local.Text(), L"zyl-tmp\\", L"", path))
        return RootProblem::Missing;
    // Followed where it leads: where the profile keeps its data is the user's own choice. Its
    // rules are checked all the same, as whoever else could change it could move the root
    // away and put their own in its place.
    StorageDirectory parent;
    if (!parent.OpenTempRoot(local.Text()))
        return WhyTempRootNotOpened(local.Text());
    // Only looked at, not held: it is the profile's, which others may hold open as they like.
    win32::ScopedFileHandle held(CreateFileW(local.Text(), kRootAccess, kShareAll, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    RootProblem problem = held.IsValid() ? win32::WhyNotPrivateRoot(held.Get())
                                         : WhyNotOpened(local.Text(), GetLastError());
    if (problem != RootProblem::None)
        return path.Assign(local.Text(), local.Length()) ? problem : RootProblem::Unreadable;
    return own.OpenRoot(parent, L"zyl-tmp", make);
}

bool TempRoot(WideText& out, PrivateRootChoice& choice) noexcept {
    choice.refusedProblem = RootProblem::None;
    return TempRoot(out);
}

RootProblem WhyTempRootNotOpened(const wchar_t* path) noexcept {
    if (!path || !*path)
        return RootProblem::Unreadable;
    // The entry itself, without the final separator that would make a file read as missing;
    // a drive root keeps its own.
    std::size_t length = std::wcslen(path);
    while (length > 1 && (path[length - 1] == L'/' || path[length - 1] == L'\\') &&
           path[length - 2] != L':')
        --length;
    WideText entry;
    if (!entry.Assign(path, length))
        return RootProblem::Unreadable;
    DWORD attributes = GetFileAttributesW(entry.Text());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? RootProblem::Unreadable
                                                       : RootProblem::NotDirectory;
    DWORD reason = GetLastError();
    return reason == ERROR_FILE_NOT_FOUND || reason == ERROR_PATH_NOT_FOUND
               ? RootProblem::Missing
               : RootProblem::Unreadable;
}

struct StorageListing::State {
    win32::ScopedFindHandle find;
    bool pending = false; // the first entry is read but not yet taken
};

StorageListing::~StorageListing() {
    FreeState(mState);
}

bool StorageListing::Start(const StorageDirectory& directory) noexcept {
    FreeState(mState);
    WideText pattern;
    if (!directory.IsOpen() || !Join(win32::PathOf(directory), L"*", false, pattern))
        return false;
    WIN32_FIND_DATAW found;
    win32::ScopedFindHandle find(FindFirstFileW(pattern.Text(), &found));
    if (!find.IsValid() || !(mState = MakeState<State>()))
        return false;
    mState->find.Reset(find.Release());
    mState->pending = mName.Assign(found.cFileName) && IsRealDirectory(found.dwFileAttributes);
    return true;
}

bool StorageListing::Next() noexcept {
    if (!mState)
        return false;
    for (;;) {
        if (mState->pending) {
            mState->pending = false;
            const wchar_t* name = mName.Text();
            if (std::wcscmp(name, L".") && std::wcscmp(name, L".."))
                return true;
        }
        WIN32_FIND_DATAW found;
        if (!FindNextFileW(mState->find.Get(), &found))
            return false;
        mState->pending = IsRealDirectory(found.dwFileAttributes) && mName.Assign(found.cFileName);
    }
}

} // namespace zyl::platform
