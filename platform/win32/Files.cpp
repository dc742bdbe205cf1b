#include <windows.h>

#include <cwchar>

#include "Handles.h"
#include "zyl/platform/FailureCode.h"
#include "zyl/platform/FileSystem.h"

namespace zyl::platform {
namespace {

// The name of a copy under way, beside its target: a dot file that says whose it is, and
// eight hexadecimal digits that make it unique. A copy that was killed leaves at most this
// one behind.
constexpr wchar_t kPartPrefix[] = L".zylcopy-";
constexpr std::size_t kPartDigits = 8;
constexpr int kPartTries = 16;

// What making the new file beside the target came to.
enum class Part { Made, Refused, Failed };

// The length of the target's directory part, its last separator included; 0 for a bare name.
std::size_t DirectoryLength(const wchar_t* target) {
    std::size_t length = 0;
    for (std::size_t i = 0; target[i]; ++i)
        if (target[i] == L'\\' || target[i] == L'/' || (i == 1 && target[i] == L':'))
            length = i + 1;
    return length;
}

// Makes an empty file with a new name beside the target, exclusively (CREATE_NEW), so that
// no one else's file is ever overwritten by the copy. Refused when the directory takes no
// new file.
Part MakePart(const wchar_t* target, WideText& part) {
    std::size_t directory = DirectoryLength(target);
    std::size_t length = directory + (sizeof kPartPrefix / sizeof(wchar_t) - 1) + kPartDigits;
    wchar_t buffer[MAX_PATH];
    if (length >= MAX_PATH)
        return Part::Refused; // no room for a longer name: the copy goes in place
    std::wmemcpy(buffer, target, directory);
    std::wmemcpy(buffer + directory, kPartPrefix, sizeof kPartPrefix / sizeof(wchar_t));
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    unsigned long seed = static_cast<unsigned long>(now.QuadPart) ^ (GetCurrentProcessId() << 16);
    for (int attempt = 0; attempt < kPartTries; ++attempt) {
        seed = seed * 1103515245ul + 12345ul + static_cast<unsigned long>(attempt);
        std::swprintf(buffer + length - kPartDigits, kPartDigits + 1, L"%08lx",
                      seed & 0xFFFFFFFFul);
        win32::ScopedFileHandle made(CreateFileW(buffer, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        if (made.IsValid())
            return part.Assign(buffer, length) ? Part::Made : Part::Failed;
        DWORD error = GetLastError();
        if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT)
            return Part::Refused;
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return Part::Failed;
    }
    return Part::Failed;
}

// Opens an entry to learn what it is, without reading or locking it: a directory needs the
// backup flag to be opened at all.
win32::ScopedFileHandle OpenToLookAt(const wchar_t* path) {
    return win32::ScopedFileHandle(CreateFileW(
        path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// True when the entry is a file on a disk: not a directory, a pipe or a device, which
// would make a copy wait or fail part of the way.
bool IsDiskFile(HANDLE file, BY_HANDLE_FILE_INFORMATION& information) {
    return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &information) &&
           !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

bool DeleteOneFile(const wchar_t* path) noexcept {
    return path && DeleteFileW(path);
}

bool CopyOneFile(const wchar_t* source, const wchar_t* target) noexcept {
    if (!source || !target)
        return false;
    BY_HANDLE_FILE_INFORMATION from, to;
    win32::ScopedFileHandle in = OpenToLookAt(source);
    if (!in.IsValid() || !IsDiskFile(in.Get(), from))
        return false;
    win32::ScopedFileHandle out = OpenToLookAt(target);
    bool exists = out.IsValid();
    if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND)
        return false;
    if (exists && !IsDiskFile(out.Get(), to))
        return false;
    // The target may be the source under another name; replacing it is no copy.
    if (exists && from.dwVolumeSerialNumber == to.dwVolumeSerialNumber &&
        from.nFileIndexHigh == to.nFileIndexHigh && from.nFileIndexLow == to.nFileIndexLow)
        return false;
    in.Reset();
    out.Reset();
    // A target with a second name would lose it: the new file would have this name alone.
    if (exists && to.nNumberOfLinks > 1)
        return CopyFileW(source, target, FALSE) != 0;
    WideText part;
    switch (MakePart(target, part)) {
    case Part::Made:
        break;
    case Part::Refused:
        // The directory takes no new file: only a copy into the target's own file is left,
        // and it overwrites the target as far as it gets.
        return CopyFileW(source, target, FALSE) != 0;
    case Part::Failed:
        return false;
    }
    // The content goes into the new file first; the target is touched only when that
    // succeeded. ReplaceFileW gives the new file the target's attributes and security and
    // puts it under the target's name in one step; MoveFileExW serves a new target, and a
    // target that ReplaceFileW cannot take (another file system's).
    bool copied = CopyFileW(source, part.Text(), FALSE) != 0;
    if (copied && exists)
        copied = ReplaceFileW(target, part.Text(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                              nullptr, nullptr) != 0 ||
                 MoveFileExW(part.Text(), target, MOVEFILE_REPLACE_EXISTING) != 0;
    else if (copied)
        copied = MoveFileExW(part.Text(), target, 0) != 0;
    // The new file has the source's attributes; a read-only one must lose them to go.
    if (!copied) {
        KeptFailure kept; // the host learns why the copy failed, not how the cleanup went
        if (!DeleteFileW(part.Text()) && SetFileAttributesW(part.Text(), FILE_ATTRIBUTE_NORMAL))
            DeleteFileW(part.Text());
    }
    return copied;
}

} // namespace zyl::platform
