// DeleteDirectory and DelFile: the platform's delete walk, as the handler drives it.
#include "DeleteThroughWalk.h"
#include "ExactClass.h"
#include "ZYLFileHandler.h"
#include "zyl/platform/FailureCode.h"
#include "zyl/platform/FileSystem.h"
#include "zyl/platform/StackRoom.h"
#include "zyl/platform/TreeDelete.h"

namespace ZYL::Devices {
namespace {

namespace platform = zyl::platform;

// The stack that one more level of a derived handler's walk may take: the frames of its
// DeleteDirectory and DelFile, the base operations' and whatever an override calls on the
// way (a logger's buffers). With less left, the level goes on on a thread of its own.
constexpr std::size_t kLevelStackBytes = 64 * 1024;

bool IsSeparator(wchar_t unit) {
    return unit == L'/' || unit == L'\\';
}

// The most units that one name in a directory holds, on every file system the module meets.
constexpr std::size_t kNameUnits = 255;

// The path of the walk's current entry: the directory's path and a separator, then the
// entry's name. It is made once per directory with room for the longest name, so that
// every entry's path is written into the same units: a level of a deep walk holds one
// string of its own length, and no entry allocates.
class EntryPath {
public:
    explicit EntryPath(const KString& directory) : mDirectory(directory) {
        wchar_t room[kNameUnits + 2];
        for (wchar_t& unit : room)
            unit = L'.';
        room[kNameUnits + 1] = 0;
        bool separated = IsSeparator(directory[directory.GetLen() - 1]);
        // "/", or "\" after a "\\?\" path, where a "/" is no separator.
        room[0] = platform::NameSeparatorAfter(directory.ToChars())[0];
        mPrefixLength = directory.GetLen() + (separated ? 0 : 1);
        mPath = directory + (separated ? room + 1 : room);
        mPath.Buffer()[mPrefixLength] = 0;
    }

    const KString& Path() const { return mPath; }

    // Makes the path the entry's; false when memory runs out (a name longer than any file
    // system holds, a string that could not be made).
    bool Set(const wchar_t* name) {
        if (mPath.Failed() || mPath.GetLen() < mPrefixLength) {
            KString fresh = mDirectory;
            if (fresh.GetLen() < mPrefixLength)
                fresh += platform::NameSeparatorAfter(mDirectory.ToChars());
            mPath.Swap(fresh);
            if (mPath.Failed())
                return false;
        }
        mPath.Buffer()[mPrefixLength] = 0;
        mPath += name;
        return !mPath.Failed();
    }

private:
    const KString& mDirectory;
    std::uint64_t mPrefixLength = 0;
    KString mPath;
};

// The walk under way for a derived handler: the directory it works in and the full path of
// the entry it handed to the handler's DelFile or DeleteDirectory, or (for the sweep) the
// entry's own walk, opened already. The base operations, called for that very entry, act
// through the open directory and not through the path, so a derived handler that passes
// the entry on keeps the walk inside its tree. Called for any other path, they act by the
// path. The record is the walk's, not the thread's: a level that moves to a thread of its
// own for its stack takes the record with it.
struct WalkRecord {
    platform::DeleteWalk* directory; // positioned at the entry; null for an opened entry
    platform::DeleteWalk* opened;    // the entry itself, until the base operation takes it
    const KString* entryPath;
    WalkRecord* previous; // the walk that this one runs inside of, if any
};

thread_local WalkRecord* tWalk = nullptr;

class WalkMark {
public:
    WalkMark(platform::DeleteWalk* directory, platform::DeleteWalk* opened,
             const KString& entryPath)
        : mRecord{directory, opened, &entryPath, tWalk} {
        tWalk = &mRecord;
    }
    WalkMark(const WalkMark&) = delete;
    WalkMark& operator=(const WalkMark&) = delete;
    ~WalkMark() { tWalk = mRecord.previous; }

private:
    WalkRecord mRecord;
};

// The walk's record when path is the entry it is at, null otherwise.
WalkRecord* WalkAt(const KString& path) {
    return tWalk && *tWalk->entryPath == path ? tWalk : nullptr;
}

// The handler's DeleteDirectory for an entry of the walk, on this thread while its stack
// has room for one more level, else on a thread with a large stack while this one waits:
// the handler is still called by one thread at a time, and no depth runs it out of stack.
// Where no thread can start, the entry stays and the walk goes on.
class DeeperCall {
public:
    DeeperCall(ZYLFileHandler& handler, const KString& path) : mHandler(handler), mPath(path) {}

    bool Run() {
        if (platform::StackBytesLeft() >= kLevelStackBytes)
            return mHandler.DeleteDirectory(mPath);
        mWalk = tWalk;
        return platform::RunOnLargeStack(RunHere, this) && mResult;
    }

private:
    static void RunHere(void* self) {
        auto* call = static_cast<DeeperCall*>(self);
        tWalk = call->mWalk;
        call->mResult = call->mHandler.DeleteDirectory(call->mPath);
        tWalk = nullptr;
    }

    ZYLFileHandler& mHandler;
    const KString& mPath;
    WalkRecord* mWalk = nullptr;
    bool mResult = false;
};

} // namespace

bool DeleteOpenedDirectory(ZYLFileHandler& handler, const KString& path,
                           platform::DeleteWalk& opened) {
    WalkMark walking(nullptr, &opened, path);
    return handler.DeleteDirectory(path);
}

bool ZYLFileHandler::DeleteDirectory(const KString& path) {
    if (path.IsEmpty()) {
        platform::Refuse(platform::Refusal::InvalidArgument);
        return false; // nothing that names a directory
    }
    platform::DeleteWalk own;
    platform::DeleteWalk* directory = &own;
    if (WalkRecord* record = WalkAt(path)) {
        if (!record->directory) {
            // An entry opened already (a claimed directory of the sweep), taken once.
            directory = record->opened;
            record->opened = nullptr;
            if (!directory)
                return false;
        } else {
            platform::DeleteWalk* parent = record->directory;
            // The entry as the listing gave it: a file is no directory to delete, and a
            // link to one goes as a link, as it does when its path is the tree's root.
            if (parent->Kind() == platform::WalkEntryKind::File)
                return false;
            if (parent->Kind() == platform::WalkEntryKind::DirectoryLink)
                return parent->RemoveEntryLink();
            switch (own.OpenEntry(*parent)) {
            case platform::WalkStart::Opened:
                break;
            case platform::WalkStart::NotDirectory:
                return parent->DeleteEntry(); // swapped for a link or a file: never entered
            case platform::WalkStart::Unlistable:
                return parent->RemoveEntryDirectory(); // goes when empty, as rm takes it
            case platform::WalkStart::Link:
            case platform::WalkStart::Failed:
                return false;
            }
        }
    } else if (IsExactlyZYLFileHandler(*this)) {
        // This object is exactly the base class, so no DelFile or DeleteDirectory of a
        // derived class waits to see the entries: the platform deletes the whole tree by
        // itself, without a call back per entry, with no recursion and a bounded number of
        // open directories whatever the depth.
        return platform::DeleteTree(path.ToChars());
    } else {
        switch (own.Open(path.ToChars())) {
        case platform::WalkStart::Opened:
            break;
        case platform::WalkStart::Link:
            // The tree to delete is the link alone: what it points to lies outside.
            return own.RemoveLink();
        case platform::WalkStart::Unlistable:
            return own.RemoveUnlistable();
        case platform::WalkStart::NotDirectory:
        case platform::WalkStart::Failed:
            return false;
        }
    }

    // A derived handler sees every entry through its own DelFile and DeleteDirectory, with
    // the full path, in the listing's order: DeleteDirectory for a directory and for a link
    // to one (which the base operation removes as a link), DelFile for anything else. Each
    // directory level is one call deeper; DeeperCall keeps that within the stack.
    EntryPath entry(path);
    {
        WalkMark walking(directory, nullptr, entry.Path());
        while (directory->Next()) {
            if (!entry.Set(directory->Name()))
                continue; // no memory for this one; the final removal reports what stays
            // Results are not examined: the walk goes on, and the final removal tells
            // whether everything went.
            if (directory->Kind() == platform::WalkEntryKind::File)
                DelFile(entry.Path());
            else
                DeeperCall(*this, entry.Path()).Run();
        }
    }
    return directory->Finish();
}

bool ZYLFileHandler::DelFile(const KString& path) {
    if (WalkRecord* record = WalkAt(path))
        return record->directory && record->directory->DeleteEntry();
    return platform::DeleteOneFile(path.ToChars());
}

} // namespace ZYL::Devices
