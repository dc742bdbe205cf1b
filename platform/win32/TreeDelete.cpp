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

#include <cstdlib>
#include <cwchar>
#include <new>

#include "DeletePool.h"
#include "Handles.h"
#include "LongPath.h"
#include "RelativeFiles.h"
#include "common/DotNames.h"
#include "common/NameList.h"
#include "zyl/platform/FailureCode.h"

namespace zyl::platform {
namespace {

// What one listing call fills; many entries at a time.
constexpr DWORD kListingBytes = 64 * 1024;

// Entries that a tree shows before its subdirectories are handed to a pool of threads: a
// small tree (a temporary directory) never pays for a thread's start.
constexpr std::size_t kParallelFrom = 1000;

bool IsDirectory(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsLink(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// One directory of the walk. Plain data: the array of frames moves when it grows.
struct Frame {
    HANDLE directory;
    bool listed;
    NameList<wchar_t> subdirectories;
    bool handedOff; // its subdirectories went to the pool; it is listed again if one stayed
};

class Walk {
public:
    explicit Walk(win32::DeletePool* pool = nullptr) : mPool(pool) {}
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    ~Walk() {
        KeptFailure kept; // the walk's reason outlives its cleanup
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
            if (mPool && mSeen >= kParallelFrom && !top.handedOff &&
                top.subdirectories.TwoOrMoreLeft() && win32::DeletePool::Threads() > 1) {
                top.handedOff = true;
                // What one of the threads could not delete is met again by listing the
                // directory once more, on this thread.
                if (!mPool->DeleteAll(top.directory, top.subdirectories))
                    top.listed = false;
                continue;
            }
            if (const wchar_t* name = top.subdirectories.Take()) {
                Enter(top.directory, name);
                continue;
            }
            Frame done = mFrames[--mCount];
            bool marked = win32::MarkForDeletion(done.directory);
            if (!marked)
                Note();
            CloseHandle(done.directory); // the directory goes as its handle closes
            done.subdirectories.Release();
            if (mCount == 0) {
                // What failed first is the reason, not the directories above it that were
                // left not empty.
                if (!marked)
                    SetLastError(mFirstFailure);
                return marked;
            }
        }
        return false;
    }

private:
    void Note() {
        if (mFirstFailure == 0)
            mFirstFailure = GetLastError();
    }

    bool Push(HANDLE directory) {
        if (mCount == mRoom) {
            std::size_t grown = mRoom ? mRoom * 2 : 16;
            auto* larger = static_cast<Frame*>(std::realloc(mFrames, grown * sizeof(Frame)));
            if (!larger)
                return false;
            mFrames = larger;
            mRoom = grown;
        }
        mFrames[mCount++] = Frame{directory, false, NameList<wchar_t>{}, false};
        return true;
    }

    // Opens a noted subdirectory; one swapped for a link or a file meanwhile is deleted as
    // itself and never entered.
    void Enter(HANDLE parent, const wchar_t* name) {
        HANDLE directory = win32::OpenRelative(parent, name, true);
        if (directory == INVALID_HANDLE_VALUE) {
            if (!win32::DeleteLeaf(parent, name)) // a file now, which a directory open refuses
                Note();
            return;
        }
        if (IsLink(win32::AttributesOf(directory))) {
            if (!win32::MarkForDeletion(directory))
                Note();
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
                const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes);
                DeleteOrNote(frame, *entry);
                if (entry->NextEntryOffset == 0)
                    break;
                bytes += entry->NextEntryOffset;
            }
        }
    }

    // One listed entry: a subdirectory is noted, anything else deleted as it comes. A name
    // longer than any Windows file system holds is passed over.
    void DeleteOrNote(Frame& frame, const FILE_ID_BOTH_DIR_INFO& entry) {
        wchar_t name[win32::kNameUnits];
        if (!win32::ListedName(entry, name))
            return;
        ++mSeen;
        // The walk goes on past a failure: what stays makes the directory's removal fail,
        // and the first failure is the walk's reason.
        if (IsDirectory(entry.FileAttributes) && !IsLink(entry.FileAttributes))
            frame.subdirectories.Add(name);
        else if (!win32::DeleteLeaf(frame.directory, name))
            Note();
    }

    win32::DeletePool* mPool; // null for a walk that stays on its thread
    std::size_t mSeen = 0;    // entries listed so far
    Frame* mFrames = nullptr;
    std::size_t mCount = 0;
    std::size_t mRoom = 0;
    void* mListing = nullptr;
    DWORD mFirstFailure = 0; // the last error of the first call that failed
};

// Deletes the entry name inside directory: a directory with everything below it, anything
// else (a reparse point among them) as itself.
bool DeleteEntryIn(HANDLE directory, const wchar_t* name) {
    HANDLE entry = win32::OpenRelative(directory, name, true);
    if (entry == INVALID_HANDLE_VALUE)
        return win32::DeleteLeaf(directory, name);
    if (IsLink(win32::AttributesOf(entry))) {
        bool marked = win32::MarkForDeletion(entry);
        CloseHandle(entry);
        return marked;
    }
    Walk walk;
    return walk.Run(entry);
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
    win32::ScopedFileHandle directory(win32::OpenDirectoryAt(full.Text()));
    if (!directory.IsValid() || !IsDirectory(win32::AttributesOf(directory.Get())))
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
    win32::TreeRoot root;
    if (!root.Open(path))
        return false;
    HANDLE entry = win32::OpenRelative(root.Parent(), root.Name(), true);
    if (entry == INVALID_HANDLE_VALUE)
        return false; // nothing there, or a file: no directory to delete
    if (IsLink(win32::AttributesOf(entry))) {
        // The tree to delete is the link alone: what it points to lies outside.
        bool marked = win32::MarkForDeletion(entry);
        CloseHandle(entry);
        return marked;
    }
    // The pool costs nothing until the walk has seen enough entries to use it: only then
    // does it read the processors and the environment, and start its threads, which end
    // with it.
    win32::DeletePool pool(DeleteEntryIn);
    Walk walk(&pool);
    if (!walk.Run(entry))
        return false;
    // Marked and closed; gone unless another program holds it open, which keeps a deleted
    // directory's name until its last handle closes.
    return GetFileAttributesW(root.Path()) == INVALID_FILE_ATTRIBUTES;
}

} // namespace zyl::platform
