// Temporary storage's own trees lose their read-only attributes before they are deleted:
// the delete walk keeps a read-only entry, as a host that guards files with the attribute
// expects, and the storage must not be left behind by a file that someone marked so. Every
// entry is opened relative to its directory's handle and as itself: a reparse point loses
// its attribute as itself and is never entered.
#include <windows.h>

#include <cstdlib>
#include <cwchar>

#include "Handles.h"
#include "LongPath.h"
#include "ReadOnlyClear.h"
#include "RelativeFiles.h"
#include "TreeRoot.h"
#include "common/GrowingArray.h"
#include "zyl/platform/TreeDelete.h"

namespace zyl::platform {
namespace {

constexpr DWORD kListingBytes = 64 * 1024;

void ClearReadOnly(HANDLE entry, DWORD attributes) {
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        win32::SetAttributesOf(entry, attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
}

bool IsRealDirectory(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The directories still to be listed, open; on the heap, so that depth costs no stack.
class Pending {
public:
    Pending() = default;
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    ~Pending() {
        for (std::size_t i = 0; i < mHandles.Size(); ++i)
            CloseHandle(mHandles[i]);
    }
    // Takes the handle over; without memory it is closed and its directory left as it is.
    void Push(HANDLE directory) {
        if (!mHandles.Append(directory))
            CloseHandle(directory);
    }
    // The next directory, the caller's to close; INVALID_HANDLE_VALUE when none is left.
    HANDLE Pop() {
        if (mHandles.IsEmpty())
            return INVALID_HANDLE_VALUE;
        HANDLE directory = mHandles.Back();
        mHandles.RemoveLast();
        return directory;
    }

private:
    GrowingArray<HANDLE> mHandles;
};

// One listed entry: its attribute cleared, and a real directory noted to be listed.
void ClearEntry(HANDLE directory, const FILE_ID_BOTH_DIR_INFO& entry, Pending& pending) {
    wchar_t name[win32::kNameUnits];
    if (!win32::ListedName(entry, name))
        return;
    bool enter = IsRealDirectory(entry.FileAttributes);
    if (!enter && !(entry.FileAttributes & FILE_ATTRIBUTE_READONLY))
        return; // nothing to change, nothing below
    win32::ScopedFileHandle opened(win32::OpenRelative(directory, name, enter));
    if (!opened.IsValid())
        return;
    DWORD attributes = win32::AttributesOf(opened.Get());
    ClearReadOnly(opened.Get(), attributes);
    // Swapped for a link since it was listed: never entered.
    if (enter && IsRealDirectory(attributes))
        pending.Push(opened.Release());
}

} // namespace

void ClearReadOnlyInTree(const wchar_t* path) noexcept {
    win32::TreeRoot root;
    if (!root.Open(path))
        return;
    HANDLE top = win32::OpenRelative(root.Parent(), root.Name(), true);
    if (top == INVALID_HANDLE_VALUE)
        return;
    DWORD attributes = win32::AttributesOf(top);
    ClearReadOnly(top, attributes);
    Pending pending;
    if (IsRealDirectory(attributes))
        pending.Push(top);
    else
        CloseHandle(top);
    void* listing = std::malloc(kListingBytes);
    if (!listing)
        return;
    for (HANDLE directory; (directory = pending.Pop()) != INVALID_HANDLE_VALUE;) {
        win32::ScopedFileHandle held(directory);
        FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
        while (GetFileInformationByHandleEx(directory, kind, listing, kListingBytes)) {
            kind = FileIdBothDirectoryInfo;
            auto* bytes = static_cast<unsigned char*>(listing);
            for (;;) {
                const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes);
                ClearEntry(directory, *entry, pending);
                if (entry->NextEntryOffset == 0)
                    break;
                bytes += entry->NextEntryOffset;
            }
        }
    }
    std::free(listing);
}

namespace win32 {

void ClearReadOnlyInEntry(const wchar_t* directory, const wchar_t* name) noexcept {
    std::size_t directoryLength = std::wcslen(directory);
    std::size_t nameLength = std::wcslen(name);
    auto* path =
        static_cast<wchar_t*>(std::malloc((directoryLength + nameLength + 1) * sizeof(wchar_t)));
    if (!path)
        return; // the entry keeps its attributes, and the delete then keeps what they guard
    std::wmemcpy(path, directory, directoryLength);
    std::wmemcpy(path + directoryLength, name, nameLength + 1);
    ClearReadOnlyInTree(path);
    std::free(path);
}

} // namespace win32

} // namespace zyl::platform
