#include "RelativeFiles.h"

#include <winternl.h>

#include <cwchar>

#include "common/DotNames.h"

namespace zyl::platform::win32 {
namespace {

constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The waits before the tries again, doubling from 1 ms to 256 ms: about a second in all,
// the most that one entry held for good costs a delete.
constexpr int kRetries = 11;
constexpr DWORD kLongestWaitMs = 256;

// What another program's handle gives while it is open: one that shares no deletion
// (STATUS_SHARING_VIOLATION), and the deletion of an entry that is pending until its last
// handle closes (STATUS_DELETE_PENDING). Either often ends a moment later.
bool MayPass(NTSTATUS result) {
    return result == static_cast<NTSTATUS>(0xC0000043L) ||
           result == static_cast<NTSTATUS>(0xC0000056L);
}

} // namespace

bool ListedName(const FILE_ID_BOTH_DIR_INFO& entry, wchar_t (&name)[kNameUnits]) noexcept {
    std::size_t units = entry.FileNameLength / sizeof(wchar_t);
    if (units >= kNameUnits)
        return false;
    std::wmemcpy(name, entry.FileName, units);
    name[units] = 0;
    return !IsDotOrDotDot(name);
}

HANDLE OpenRelative(HANDLE directory, const wchar_t* name, bool listing) noexcept {
    UNICODE_STRING text;
    std::size_t length = std::wcslen(name);
    text.Buffer = const_cast<wchar_t*>(name);
    text.Length = static_cast<USHORT>(length * sizeof(wchar_t));
    text.MaximumLength = text.Length;
    OBJECT_ATTRIBUTES object;
    InitializeObjectAttributes(&object, &text, OBJ_CASE_INSENSITIVE, directory, nullptr);
    IO_STATUS_BLOCK status;
    HANDLE opened = nullptr;
    ACCESS_MASK access = DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE |
                         (listing ? FILE_LIST_DIRECTORY : 0);
    ULONG options = FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT |
                    (listing ? FILE_DIRECTORY_FILE : 0);
    NTSTATUS result = NtCreateFile(&opened, access, &object, &status, nullptr, 0, kShareAll,
                                   FILE_OPEN, options, nullptr, 0);
    DWORD waitMs = 1;
    for (int tried = 0; tried < kRetries && MayPass(result); ++tried) {
        Sleep(waitMs);
        waitMs = waitMs * 2 < kLongestWaitMs ? waitMs * 2 : kLongestWaitMs;
        result = NtCreateFile(&opened, access, &object, &status, nullptr, 0, kShareAll, FILE_OPEN,
                              options, nullptr, 0);
    }
    if (!NT_SUCCESS(result)) {
        // The native call leaves no last error; the host reads the reason there.
        SetLastError(RtlNtStatusToDosError(result));
        return INVALID_HANDLE_VALUE;
    }
    return opened;
}

DWORD AttributesOf(HANDLE entry) noexcept {
    FILE_BASIC_INFO basic{};
    return GetFileInformationByHandleEx(entry, FileBasicInfo, &basic, sizeof basic)
               ? basic.FileAttributes
               : INVALID_FILE_ATTRIBUTES;
}

bool SetAttributesOf(HANDLE entry, DWORD attributes) noexcept {
    FILE_BASIC_INFO basic{}; // times of zero stay as they are
    basic.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(entry, FileBasicInfo, &basic, sizeof basic);
}

bool MarkForDeletion(HANDLE entry) noexcept {
    FILE_DISPOSITION_INFO disposition{TRUE};
    return SetFileInformationByHandle(entry, FileDispositionInfo, &disposition, sizeof disposition);
}

bool DeleteLeaf(HANDLE directory, const wchar_t* name) noexcept {
    ScopedFileHandle entry(OpenRelative(directory, name, false));
    return entry.IsValid() && MarkForDeletion(entry.Get());
}

// Unlike OpenRelative, this follows a link at the end of the path.
HANDLE OpenDirectoryAt(const wchar_t* path) noexcept {
    return CreateFileW(path, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

} // namespace zyl::platform::win32
