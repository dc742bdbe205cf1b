// The delete walk on Win32, relative to handles: the tree's root is opened relative to the
// directory that holds it, every subdirectory relative to its parent's handle (NtCreateFile
// with a root directory), listed through that handle (GetFileInformationByHandleEx), and
// every entry deleted through a handle of its own (a disposition), never by a path. An entry
// is opened as itself (FILE_OPEN_REPARSE_POINT): a reparse point (a directory link, a
// junction) is a leaf, removed as itself and never entered, even when it was swapped in
// after the listing. Each directory is listed once, its other entries deleted as they come,
// its subdirectories noted and entered after; the walk keeps its directories in an array on
// the heap, not on the stack. A directory's handle stays open below it (Win32 has no limit
// on handles that a deep tree could reach).
#include "zyl/platform/TreeDelete.h"

#include <windows.h>
#include <winternl.h>

#include <cstdlib>
#include <cwchar>
#include <new>

#include "Handles.h"
#include "LongPath.h"
#include "common/NameList.h"

namespace zyl::platform {
namespace {

// A name of a Windows file system holds at most 255 units.
constexpr std::size_t kNameUnits = 256;
// What one listing call fills; many entries at a time.
constexpr DWORD kListingBytes = 64 * 1024;

constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool IsDotOrDotDot(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

bool IsDirectory(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsLink(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Opens the entry name inside directory as itself, a reparse point included; for a
// directory, with the right to list it. INVALID_HANDLE_VALUE when it cannot be opened.
HANDLE OpenRelative(HANDLE directory, const wchar_t* name, bool listing) {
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
    if (!NT_SUCCESS(NtCreateFile(&opened, access, &object, &status, nullptr, 0, kShareAll,
                                 FILE_OPEN, options, nullptr, 0)))
        return INVALID_HANDLE_VALUE;
    return opened;
}

DWORD AttributesOf(HANDLE entry) {
    FILE_BASIC_INFO basic{};
    return GetFileInformationByHandleEx(entry, FileBasicInfo, &basic, sizeof basic)
               ? basic.FileAttributes
               : INVALID_FILE_ATTRIBUTES;
}

bool SetAttributes(HANDLE entry, DWORD attributes) {
    FILE_BASIC_INFO basic{}; // times of zero stay as they are
    basic.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(entry, FileBasicInfo, &basic, sizeof basic);
}

// Marks the entry for deletion when its handle closes, clearing a read-only attribute that
// refuses it (a checkout marks its files so), and putting it back when the entry still
// cannot go. A directory that is not empty refuses.
bool MarkForDeletion(HANDLE entry) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (SetFileInformationByHandle(entry, FileDispositionInfo, &disposition, sizeof disposition))
        return true;
    DWORD attributes = AttributesOf(entry);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY) ||
        !SetAttributes(entry, attributes & ~DWORD{FILE_ATTRIBUTE_READONLY}))
        return false;
    if (SetFileInformationByHandle(entry, FileDispositionInfo, &disposition, sizeof disposition))
        return true;
    SetAttributes(entry, attributes);
    return false;
}

// Deletes the entry name inside directory that is no directory to enter (a file, a link).
bool DeleteLeaf(HANDLE directory, const wchar_t* name) {
    win32::ScopedFileHandle entry(OpenRelative(directory, name, false));
    return entry.IsValid() && MarkForDeletion(entry.Get());
}

// One directory of the walk. Plain data: the array of frames moves when it grows.
struct Frame {
    HANDLE directory;
    bool listed;
    NameList<wchar_t> subdirectories;
};

class Walk {
public:
    Walk() = default;
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    ~Walk() {
        for (std::size_t i = 0; i < mCount; ++i) {
            CloseHandle(mFrames[i].directory);
            mFrames[i].subdirectories.Release();
        }
        std::free(mFrames);
        std::free(mListing);
    }

    // Deletes the directory open as directory (the walk takes the handle over). True when
    // it was marked for deletion, which only an empty directory can be.
    bool Run(HANDLE directory) {
        mListing = std::malloc(kListingBytes);
        if (!mListing || !Push(directory)) {
            CloseHandle(directory);
            return false;
        }
        while (mCount > 0) {
            Frame& top = mFrames[mCount - 1];
            if (!top.listed)
                List(top);
            if (const wchar_t* name = top.subdirectories.Take()) {
                Enter(top.directory, name);
                continue;
            }
            Frame done = mFrames[--mCount];
            bool marked = MarkForDeletion(done.directory);
            CloseHandle(done.directory); // the directory goes as its handle closes
            done.subdirectories.Release();
            if (mCount == 0)
                return marked;
        }
        return false;
    }

private:
    bool Push(HANDLE directory) {
        if (mCount == mRoom) {
            std::size_t grown = mRoom ? mRoom * 2 : 16;
            auto* larger = static_cast<Frame*>(std::realloc(mFrames, grown * sizeof(Frame)));
            if (!larger)
                return false;
            mFrames = larger;
            mRoom = grown;
        }
        mFrames[mCount++] = Frame{directory, false, NameList<wchar_t>{}};
        return true;
    }

    // Opens a noted subdirectory; one swapped for a link or a file meanwhile is deleted as
    // itself and never entered.
    void Enter(HANDLE parent, const wchar_t* name) {
        HANDLE directory = OpenRelative(parent, name, true);
        if (directory == INVALID_HANDLE_VALUE) {
            DeleteLeaf(parent, name); // a file now, which a directory open refuses
            return;
        }
        if (IsLink(AttributesOf(directory))) {
            MarkForDeletion(directory);
            CloseHandle(directory);
            return;
        }
        if (!Push(directory))
            CloseHandle(directory); // without memory it stays, and its parent with it
    }

    // Lists the directory once: other entries are deleted as they come, subdirectories
    // noted for later.
    void List(Frame& frame) {
        frame.listed = true;
        FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
        while (GetFileInformationByHandleEx(frame.directory, kind, mListing, kListingBytes)) {
            kind = FileIdBothDirectoryInfo;
            auto* bytes = static_cast<unsigned char*>(mListing);
            for (;;) {
                auto* entry = reinterpret_cast<FILE_ID_BOTH_DIR_INFO*>(bytes);
                std::size_t units = entry->FileNameLength / sizeof(wchar_t);
                if (units < kNameUnits) {
                    wchar_t name[kNameUnits];
                    std::wmemcpy(name, entry->FileName, units);
                    name[units] = 0;
                    DWORD attributes = entry->FileAttributes;
                    // A result is not examined: what stays makes the directory's removal
                    // fail.
                    if (IsDotOrDotDot(name))
                        ;
                    else if (IsDirectory(attributes) && !IsLink(attributes))
                        frame.subdirectories.Add(name);
                    else
                        DeleteLeaf(frame.directory, name);
                }
                if (entry->NextEntryOffset == 0)
                    break;
                bytes += entry->NextEntryOffset;
            }
        }
    }

    Frame* mFrames = nullptr;
    std::size_t mCount = 0;
    std::size_t mRoom = 0;
    void* mListing = nullptr;
};

// Deletes the entry name inside directory: a directory with everything below it, anything
// else (a reparse point among them) as itself.
bool DeleteEntryIn(HANDLE directory, const wchar_t* name) {
    HANDLE entry = OpenRelative(directory, name, true);
    if (entry == INVALID_HANDLE_VALUE)
        return DeleteLeaf(directory, name);
    if (IsLink(AttributesOf(entry))) {
        bool marked = MarkForDeletion(entry);
        CloseHandle(entry);
        return marked;
    }
    Walk walk;
    return walk.Run(entry);
}

// Opens the directory at a long path (links on the way followed: they are the caller's).
HANDLE OpenDirectoryAt(const wchar_t* path) {
    return CreateFileW(path, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

} // namespace

struct OpenDirectory::State {
    win32::ScopedFileHandle directory;
};

bool OpenDirectory::Open(const wchar_t* path) noexcept {
    Close();
    win32::LongPath full;
    if (!path || !full.SetTree(path))
        return false;
    win32::ScopedFileHandle directory(OpenDirectoryAt(full.Text()));
    if (!directory.IsValid() || !IsDirectory(AttributesOf(directory.Get())))
        return false;
    void* memory = std::malloc(sizeof(State));
    if (!memory)
        return false;
    mState = new (memory) State;
    mState->directory.Reset(directory.Release());
    return true;
}

void OpenDirectory::Close() noexcept {
    if (!mState)
        return;
    mState->~State();
    std::free(mState);
    mState = nullptr;
}

bool DeleteTreeAt(const OpenDirectory& directory, const wchar_t* name) noexcept {
    if (!directory.mState || !name || !*name || IsDotOrDotDot(name) || std::wcspbrk(name, L"/\\:"))
        return false;
    return DeleteEntryIn(directory.mState->directory.Get(), name);
}

bool DeleteTree(const wchar_t* path) noexcept {
    win32::LongPath tree;
    if (!tree.SetTree(path))
        return false;
    // The holding directory, and the tree's name in it. A drive's root directory needs
    // its separator ("\\?\C:" alone names the volume).
    std::size_t length = tree.Length();
    const wchar_t* text = tree.Text();
    std::size_t slash = length;
    while (slash > 0 && text[slash - 1] != L'\\')
        --slash;
    win32::LongPath holder;
    if (slash < 2 || !holder.Assign(tree))
        return false;
    holder.Truncate(text[slash - 2] == L':' ? slash : slash - 1);
    win32::ScopedFileHandle parent(OpenDirectoryAt(holder.Text()));
    if (!parent.IsValid())
        return false;
    const wchar_t* name = text + slash;

    HANDLE entry = OpenRelative(parent.Get(), name, true);
    if (entry == INVALID_HANDLE_VALUE)
        return false; // nothing there, or a file: no directory to delete
    if (IsLink(AttributesOf(entry))) {
        // The tree to delete is the link alone: what it points to lies outside.
        bool marked = MarkForDeletion(entry);
        CloseHandle(entry);
        return marked;
    }
    Walk walk;
    if (!walk.Run(entry))
        return false;
    // Marked and closed; gone unless another program holds it open, which keeps a deleted
    // directory's name until its last handle closes.
    return GetFileAttributesW(tree.Text()) == INVALID_FILE_ATTRIBUTES;
}

} // namespace zyl::platform
