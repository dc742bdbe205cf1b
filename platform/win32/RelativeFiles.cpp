#include "RelativeFiles.h"

#include <winternl.h>

#include <cwchar>

#include "common/DotNames.h"

namespace zyl::platform::win32 {
namespace {

constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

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

HANDLE OpenDirectoryAt(const wchar_t* path) noexcept {
    return CreateFileW(path, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool TreeRoot::Open(const wchar_t* path) noexcept {
    if (!path || !mTree.SetTree(path))
        return false;
    // The tree's name follows the last separator; what comes before is the directory that
    // holds it, which at a drive's root keeps its separator ("\\?\C:" alone names the
    // volume).
    const wchar_t* text = mTree.Text();
    std::size_t slash = mTree.Length();
    while (slash > 0 && text[slash - 1] != L'\\')
        --slash;
    if (slash < 2 || IsDotOrDotDot(text + slash))
        return false;
    mNameStart = slash;
    LongPath holder;
    if (!holder.Assign(mTree))
        return false;
    holder.Truncate(text[slash - 2] == L':' ? slash : slash - 1);
    mParent.Reset(OpenDirectoryAt(holder.Text()));
    return mParent.IsValid();
}

} // namespace zyl::platform::win32
