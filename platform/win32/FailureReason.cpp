/*
 * Finds out why an operation on a path would fail by probing the path, without carrying the
 * operation out. WhyCannot chooses a probe by intent; each probe returns a Windows error code,
 * with 0 for no obstacle found, and Reason turns the code into text. The probes see the path as it
 * is when asked, which may differ from the moment an operation failed.
 */
#include "zyl/platform/FailureReason.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "Handles.h"

namespace zyl::platform {
namespace {

using win32::ScopedFileHandle;
using win32::ScopedFindHandle;

// The system's message for the code, without its final full stop and line break.
bool Reason(DWORD error, Utf8Text& reason) {
    wchar_t buffer[512];
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, buffer, 512, nullptr);
    // "Access is denied." with its line break becomes "Access is denied", ready to stand inside a
    // longer sentence.
    while (length > 0 && (buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n' ||
                          buffer[length - 1] == L'.' || buffer[length - 1] == L' '))
        --length;
    // No message for this code, or nothing left after trimming: the number is given instead. Its
    // text takes at most 23 characters, 13 and ten digits, so 32 are enough.
    if (length == 0) {
        char text[32];
        int written = wsprintfA(text, "system error %lu", static_cast<unsigned long>(error));
        return reason.Assign(text, static_cast<std::size_t>(written));
    }
    buffer[length] = 0;
    return ToUtf8(buffer, reason);
}

bool IsDirectory(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Opens the entry itself, a link as a link, with the access asked for and every sharing
// mode, and closes it at once; the error of the open, or 0.
DWORD CannotOpen(const wchar_t* path, DWORD access) {
    // Backup semantics are what lets CreateFileW open a directory, which CannotDelete needs.
    // OPEN_EXISTING means that the probe creates and truncates nothing.
    ScopedFileHandle file(CreateFileW(
        path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return file.IsValid() ? 0 : GetLastError();
}

// The directory part of the path, up to its last separator; false for a bare name.
bool ParentOf(const wchar_t* path, WideText& parent) {
    int last = -1;
    int length = lstrlenW(path);
    // Final separators go first, or "C:\a\b\" would give "C:\a\b" instead of "C:\a". One character
    // is kept, so "/" stays.
    while (length > 1 && (path[length - 1] == L'/' || path[length - 1] == L'\\'))
        --length;
    for (int i = 0; i < length; ++i)
        if (path[i] == L'/' || path[i] == L'\\')
            last = i;
    if (last < 0)
        return false;
    // A separator at index 0 is the root itself and is kept: "/a" gives "/", not an empty path.
    return parent.Assign(path, static_cast<std::size_t>(last == 0 ? 1 : last));
}

// Starts a listing of the directory's entries; the error of FindFirstFileW, or 0.
DWORD StartListing(const wchar_t* path, WIN32_FIND_DATAW& found, ScopedFindHandle& search) {
    std::size_t length = static_cast<std::size_t>(lstrlenW(path));
    // Three units more than the path: the backslash, the star and the closing null.
    auto* pattern = static_cast<wchar_t*>(std::malloc((length + 3) * sizeof(wchar_t)));
    if (!pattern)
        return ERROR_NOT_ENOUGH_MEMORY;
    std::memcpy(pattern, path, length * sizeof(wchar_t));
    std::memcpy(pattern + length, L"\\*", 3 * sizeof(wchar_t));
    search.Reset(FindFirstFileW(pattern, &found));
    // Read before free, which may change the thread's last error.
    DWORD error = search.IsValid() ? 0 : GetLastError();
    std::free(pattern);
    return error;
}

DWORD CannotList(const wchar_t* path) {
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return GetLastError();
    if (!IsDirectory(attributes))
        return ERROR_DIRECTORY;
    WIN32_FIND_DATAW found;
    ScopedFindHandle search;
    DWORD error = StartListing(path, found, search);
    // A drive root holds no "." or "..": an empty one has nothing to find.
    return error == ERROR_FILE_NOT_FOUND ? 0 : error;
}

DWORD CannotWrite(const wchar_t* path) {
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        WideText parent;
        // ERROR_FILE_NOT_FOUND says that only the last component is missing, which a write could
        // create if its directory exists. Any other error is already the reason.
        if (error != ERROR_FILE_NOT_FOUND || !ParentOf(path, parent))
            return error;
        DWORD parentAttributes = GetFileAttributesW(parent.Text());
        if (parentAttributes == INVALID_FILE_ATTRIBUTES)
            return GetLastError();
        return IsDirectory(parentAttributes) ? 0 : ERROR_DIRECTORY;
    }
    // Tested here because CannotOpen can open a directory and would report no obstacle.
    if (IsDirectory(attributes))
        return ERROR_ACCESS_DENIED;
    return CannotOpen(path, GENERIC_WRITE);
}

DWORD CannotDelete(const wchar_t* path, bool directory) {
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return GetLastError();
    // A file where a directory is expected gives ERROR_DIRECTORY, a directory where a file is
    // expected ERROR_ACCESS_DENIED.
    if (directory != IsDirectory(attributes))
        return directory ? ERROR_DIRECTORY : ERROR_ACCESS_DENIED;
    // Tested apart from the open, which can succeed with DELETE access on a read-only entry.
    if (attributes & FILE_ATTRIBUTE_READONLY)
        return ERROR_ACCESS_DENIED;
    if (DWORD refused = CannotOpen(path, DELETE))
        return refused;
    // A link is removed as itself, so what its target holds does not matter.
    if (!directory || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return 0;
    WIN32_FIND_DATAW found;
    ScopedFindHandle search;
    if (StartListing(path, found, search) != 0)
        return 0;
    // FindFirstFileW has already filled found, so the first entry is examined before the next is
    // fetched. Only "." and ".." are passed over; a name such as ".a" or "..a" makes the directory
    // non-empty.
    do {
        const wchar_t* name = found.cFileName;
        bool dots = name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
        if (!dots)
            return ERROR_DIR_NOT_EMPTY;
    } while (FindNextFileW(search.Get(), &found));
    return 0;
}

// The first directory upwards that exists decides; an existing entry of another kind, or
// a name the system cannot take, shows there.
DWORD CannotMake(const wchar_t* path) {
    WideText current;
    if (!current.Assign(path, static_cast<std::size_t>(lstrlenW(path))))
        return ERROR_NOT_ENOUGH_MEMORY;
    // With "C:\a" present, "C:\a\b\c" is tried, then "C:\a\b", then "C:\a", which gives 0. The
    // bound ends the loop even where a path is its own parent, as "/" is.
    for (int depth = 0; depth < 4096; ++depth) {
        DWORD attributes = GetFileAttributesW(current.Text());
        if (attributes != INVALID_FILE_ATTRIBUTES)
            return IsDirectory(attributes) ? 0 : ERROR_DIRECTORY;
        DWORD error = GetLastError();
        // Only a missing entry sends the search upwards; any other error, such as an invalid name,
        // is the answer.
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            return error;
        WideText parent;
        if (!ParentOf(current.Text(), parent))
            return 0;
        if (!current.Assign(parent.Text(), static_cast<std::size_t>(lstrlenW(parent.Text()))))
            return ERROR_NOT_ENOUGH_MEMORY;
    }
    return 0;
}

} // namespace

bool WhyCannot(PathIntent intent, const wchar_t* path, Utf8Text& reason) noexcept {
    // Cleared first, so a false result from the checks below leaves no text of an earlier call.
    reason.Assign("", 0);
    if (!path)
        return false;
    if (*path == 0)
        return Reason(ERROR_PATH_NOT_FOUND, reason);
    DWORD error = 0;
    switch (intent) {
    case PathIntent::ListDirectory:
        error = CannotList(path);
        break;
    case PathIntent::ReadFile: {
        DWORD attributes = GetFileAttributesW(path);
        // The directory test comes before the open, which would succeed on a directory and hide
        // the reason.
        error = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError()
                : IsDirectory(attributes)             ? ERROR_ACCESS_DENIED
                                                      : CannotOpen(path, GENERIC_READ);
        break;
    }
    case PathIntent::WriteFile:
        error = CannotWrite(path);
        break;
    case PathIntent::RemoveFile:
        error = CannotDelete(path, false);
        break;
    case PathIntent::DeleteDirectory:
        error = CannotDelete(path, true);
        break;
    case PathIntent::MakeDirectory:
        error = CannotMake(path);
        break;
    }
    // False also when the probe found no obstacle; the reason then stays empty.
    return error != 0 && Reason(error, reason);
}

} // namespace zyl::platform
