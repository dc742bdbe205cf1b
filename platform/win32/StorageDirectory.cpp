#include <windows.h>

#include <cstdlib>
#include <cwchar>

#include "zyl/platform/FileSystem.h"
#include "zyl/platform/TempStorage.h"

namespace zyl::platform {
namespace {

// The parent's path (ending in "/") followed by the name and, when asked, a final "/".
bool Join(const WideText& parent, const wchar_t* name, bool separator, WideText& out) {
    std::size_t nameLength = std::wcslen(name);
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
    if (!given.Assign(path, separated ? length - 1 : length) || !Join(given, L"", true, mPath))
        return false;
    mHandle = 0;
    return true;
}

RootProblem StorageDirectory::OpenRoot(const StorageDirectory& parent, const wchar_t* name,
                                       bool make) noexcept {
    Close();
    WideText path;
    if (!parent.IsOpen() || !name || !Join(parent.mPath, name, false, path))
        return RootProblem::Unreadable;
    DWORD attributes = GetFileAttributesW(path.Text());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (!make)
            return RootProblem::Missing;
        if (!CreateDirectoryW(path.Text(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return RootProblem::NotMade;
        attributes = GetFileAttributesW(path.Text());
    }
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return RootProblem::Unreadable;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return RootProblem::Link;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return RootProblem::NotDirectory;
    if (!Join(parent.mPath, name, true, mPath))
        return RootProblem::Unreadable;
    mHandle = 0;
    return RootProblem::None;
}

bool StorageDirectory::OpenActivated(const StorageDirectory& parent, const wchar_t* name) noexcept {
    Close();
    WideText path;
    if (!parent.IsOpen() || !name || !Join(parent.mPath, name, false, path) ||
        !IsRealDirectory(GetFileAttributesW(path.Text())) || !Join(parent.mPath, name, true, mPath))
        return false;
    mHandle = 0;
    return true;
}

bool StorageDirectory::HoldsEntry(const wchar_t* name) const noexcept {
    WideText path;
    if (!IsOpen() || !name || !Join(mPath, name, false, path))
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

bool StorageDirectory::IsOpen() const noexcept {
    return mHandle >= 0;
}

void StorageDirectory::Close() noexcept {
    mHandle = -1;
}

bool PrivateRootName(WideText& name) noexcept {
    return name.Assign(L"zyl-user");
}

// The system's temp roots are the user's own, never open to others, so no private root is
// ever needed there and none stands in for one.
RootProblem OpenFallbackRoot(bool, StorageDirectory& own, WideText& path) noexcept {
    own.Close();
    path.Assign(L"");
    return RootProblem::Missing;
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

StorageListing::~StorageListing() {
    if (mHandle)
        FindClose(reinterpret_cast<HANDLE>(mHandle));
}

bool StorageListing::Start(const StorageDirectory& directory) noexcept {
    if (mHandle)
        FindClose(reinterpret_cast<HANDLE>(mHandle));
    mHandle = 0;
    mPending = false;
    WideText pattern;
    if (!directory.IsOpen() || !Join(directory.mPath, L"*", false, pattern))
        return false;
    WIN32_FIND_DATAW found;
    HANDLE handle = FindFirstFileW(pattern.Text(), &found);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    mHandle = reinterpret_cast<std::intptr_t>(handle);
    mPending = mName.Assign(found.cFileName) && IsRealDirectory(found.dwFileAttributes);
    return true;
}

bool StorageListing::Next() noexcept {
    if (!mHandle)
        return false;
    auto handle = reinterpret_cast<HANDLE>(mHandle);
    for (;;) {
        if (mPending) {
            mPending = false;
            const wchar_t* name = mName.Text();
            if (std::wcscmp(name, L".") && std::wcscmp(name, L".."))
                return true;
        }
        WIN32_FIND_DATAW found;
        if (!FindNextFileW(handle, &found))
            return false;
        mPending = IsRealDirectory(found.dwFileAttributes) && mName.Assign(found.cFileName);
    }
}

} // namespace zyl::platform
