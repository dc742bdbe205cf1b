// The delete walk's core on Win32, relative to handles: every subdirectory is opened
// relative to its parent's handle (NtCreateFile with a root directory), listed through that
// handle (GetFileInformationByHandleEx), and every entry deleted through a handle of its own
// (a disposition), never by a path. An entry is opened as itself (FILE_OPEN_REPARSE_POINT):
// a reparse point (a directory link, a junction) is a leaf, removed as itself and never
// entered, even when it was swapped in after the listing. Each directory is listed once,
// its other entries deleted as they come, its subdirectories noted and entered after; the
// walk keeps its directories in an array on the heap, not on the stack. A directory's
// handle stays open below it (Win32 has no limit on handles that a deep tree could reach).
// Given a pool, a walk that has listed enough entries hands the subdirectories of the
// directory it is in to the pool's threads, each of which deletes them with a walk of its
// own relative to that directory's handle.
#include "TreeDeleteCore.h"

#include <cstdlib>

#include "Handles.h"
#include "RelativeFiles.h"
#include "common/GrowingArray.h"
#include "common/NameList.h"
#include "common/RuntimeHeap.h"
#include "zyl/platform/FailureCode.h"

namespace zyl::platform::win32 {
namespace {

// What one listing call fills; many entries at a time.
constexpr DWORD kListingBytes = 64 * 1024;

bool IsDirectory(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsLink(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// One directory of the walk, made in memory of its own: its handle is held, so it does not
// move with the array of frames when that grows.
struct Frame {
    ScopedFileHandle directory;
    bool listed = false;
    NameList<wchar_t> subdirectories;
    bool handedOff = false; // its subdirectories went to the pool; listed again if one stayed

    ~Frame() { subdirectories.Release(); }
};

class Walk {
public:
    explicit Walk(DeletePool* pool) : mPool(pool) {}
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    ~Walk() {
        KeptFailure kept; // the walk's reason outlives its cleanup
        while (!mFrames.IsEmpty())
            Pop();
        std::free(mListing);
    }

    // Deletes the directory open as directory (the walk takes the handle over). True when
    // it was marked for deletion, which only an empty directory can be.
    bool Run(HANDLE directory) {
        ScopedFileHandle root(directory);
        mListing = std::malloc(kListingBytes);
        if (!mListing || !Push(root))
            return false;
        while (!mFrames.IsEmpty()) {
            Frame& top = *mFrames.Back();
            if (!top.listed)
                List(top);
            HandOff handOff =
                mPool ? mPool->Offer(top.directory.Get(), top.subdirectories, mSeen, top.handedOff)
                      : HandOff::Declined;
            if (handOff == HandOff::ListAgain)
                top.listed = false;
            if (handOff != HandOff::Declined)
                continue;
            if (const wchar_t* name = top.subdirectories.Take()) {
                Enter(top.directory.Get(), name);
                continue;
            }
            bool marked = MarkForDeletion(top.directory.Get());
            if (!marked)
                Note();
            Pop(); // the directory goes as its handle closes
            if (mFrames.IsEmpty()) {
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

    // Makes the directory held the top frame, taking it over; false without memory, when
    // it stays with the caller.
    bool Push(ScopedFileHandle& directory) {
        Frame* frame = MakeState<Frame>();
        if (!frame || !mFrames.Append(frame)) {
            FreeState(frame);
            return false;
        }
        frame->directory.Reset(directory.Release());
        return true;
    }

    // Ends the top frame, closing its directory.
    void Pop() {
        FreeState(mFrames.Back());
        mFrames.RemoveLast();
    }

    // Opens a noted subdirectory; one swapped for a link or a file meanwhile is deleted as
    // itself and never entered.
    void Enter(HANDLE parent, const wchar_t* name) {
        ScopedFileHandle directory(OpenRelative(parent, name, true));
        if (!directory.IsValid()) {
            if (!DeleteLeaf(parent, name)) // a file now, which a directory open refuses
                Note();
            return;
        }
        if (IsLink(AttributesOf(directory.Get()))) {
            if (!MarkForDeletion(directory.Get()))
                Note();
            return;
        }
        Push(directory); // without memory it stays, and its parent with it
    }

    // Lists the directory once: other entries are deleted as they come, subdirectories
    // noted for later.
    void List(Frame& frame) {
        frame.listed = true;
        FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
        while (GetFileInformationByHandleEx(frame.directory.Get(), kind, mListing, kListingBytes)) {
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
        wchar_t name[kNameUnits];
        if (!ListedName(entry, name))
            return;
        ++mSeen;
        // The walk goes on past a failure: what stays makes the directory's removal fail,
        // and the first failure is the walk's reason.
        if (IsDirectory(entry.FileAttributes) && !IsLink(entry.FileAttributes))
            frame.subdirectories.Add(name);
        else if (!DeleteLeaf(frame.directory.Get(), name))
            Note();
    }

    DeletePool* mPool;     // null for a walk that stays on its thread
    std::size_t mSeen = 0; // entries listed so far
    GrowingArray<Frame*, 16> mFrames;
    void* mListing = nullptr;
    DWORD mFirstFailure = 0; // the last error of the first call that failed
};

} // namespace

bool DeleteTreeIn(HANDLE directory, DeletePool* pool) noexcept {
    Walk walk(pool);
    return walk.Run(directory);
}

bool DeleteTreeIn(HANDLE parent, const wchar_t* name) noexcept {
    ScopedFileHandle entry(OpenRelative(parent, name, true));
    if (!entry.IsValid())
        return DeleteLeaf(parent, name);
    if (IsLink(AttributesOf(entry.Get())))
        return MarkForDeletion(entry.Get());
    return DeleteTreeIn(entry.Release());
}

} // namespace zyl::platform::win32
