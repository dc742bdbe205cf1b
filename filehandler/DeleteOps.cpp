// DeleteDirectory and DelFile: the platform's delete walk, as the handler drives it.
#include <cstdint>
#include <optional>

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

std::uint64_t UnitsIn(const wchar_t* name) {
    std::uint64_t units = 0;
    while (name[units])
        ++units;
    return units;
}

// The one string into which a walk writes the full path of each entry that it hands to the
// handler, at every level below its root: an entry's path is its directory's path, which the
// string holds already, and the entry's name written after it; the directory's path comes
// back by ending the string where it ended. Copies of the path per level would hold, all
// together, units in the square of the depth. The lengths are the walk's own: the string is
// written in place through Buffer(), so its GetLen counts again when asked, and the walk
// never asks.
class WalkPath {
public:
    explicit WalkPath(const KString& root)
        : mText(root), mRootLength(mText.GetLen()), mRoom(mRootLength) {}
    WalkPath(const WalkPath&) = delete;
    WalkPath& operator=(const WalkPath&) = delete;

    const KString& Text() const { return mText; }
    // The length of the root's path, which the text holds at first.
    std::uint64_t RootLength() const { return mRootLength; }

    // Makes the text the path of the entry called name in the directory whose path is the
    // text's first `directory` units, and gives its length; 0, with the text as it was, when
    // there is no memory for it.
    std::uint64_t Enter(std::uint64_t directory, const wchar_t* name) {
        if (mText.Failed())
            return 0;
        const wchar_t* units = mText.ToChars();
        std::uint64_t prefix = directory;
        wchar_t separator = 0;
        if (!IsSeparator(units[directory - 1])) {
            separator = Separator();
            prefix += 1;
        }
        std::uint64_t nameUnits = UnitsIn(name);
        std::uint64_t length = prefix + nameUnits;
        if (!Reserve(directory, length))
            return 0;
        wchar_t* text = mText.Buffer();
        if (separator)
            text[directory] = separator;
        for (std::uint64_t i = 0; i < nameUnits; ++i)
            text[prefix + i] = name[i];
        text[length] = 0;
        return length;
    }

    // Ends the text after its first `length` units, where an entry's path made it longer.
    void Leave(std::uint64_t length) {
        if (!mText.Failed())
            mText.Buffer()[length] = 0;
    }

private:
    // "/", or "\" after a "\\?\" path, where a "/" is no separator. The answer depends on how
    // the path begins, which every level of the walk shares, and is asked once: asking costs
    // a count of the units on Win32.
    wchar_t Separator() {
        if (!mSeparator)
            mSeparator = platform::NameSeparatorAfter(mText.ToChars())[0];
        return mSeparator;
    }

    // Room for length units, the first `kept` of them kept. The room at least doubles each
    // time, so that however deep the walk goes, the units copied add up to a few times the
    // longest path. False, with the text as it was, when memory runs out.
    bool Reserve(std::uint64_t kept, std::uint64_t length) {
        if (length <= mRoom)
            return true;
        std::uint64_t room = length > 2 * mRoom ? length : 2 * mRoom;
        // A copy of the kept units, doubled onto itself until it is long enough: what lies
        // past them is written over before it is read.
        KString grown = mText.Left(kept);
        grown += L"/";
        while (!grown.Failed() && grown.GetLen() < room)
            grown += grown;
        if (grown.Failed())
            return false;
        // Buffer() hands out the string's own units, and a zero written into them shortens
        // the text without giving any back: Enter writes past that zero, within this room.
        mRoom = grown.GetLen();
        grown.Buffer()[kept] = 0;
        mText.Swap(grown);
        return true;
    }

    KString mText;
    std::uint64_t mRootLength;
    std::uint64_t mRoom; // units the text is known to hold before its terminating zero
    wchar_t mSeparator = 0;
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
    std::uint64_t entryLength; // entryPath's, which the walk keeps and does not count again
    WalkPath* walkPath;        // the string that entryPath is, when it is a walk's own
    WalkRecord* previous;      // the walk that this one runs inside of, if any
};

thread_local WalkRecord* tWalk = nullptr;

class WalkMark {
public:
    WalkMark(platform::DeleteWalk* directory, platform::DeleteWalk* opened,
             const KString& entryPath, std::uint64_t entryLength, WalkPath* walkPath)
        : mRecord{directory, opened, &entryPath, entryLength, walkPath, tWalk} {
        tWalk = &mRecord;
    }
    WalkMark(const WalkMark&) = delete;
    WalkMark& operator=(const WalkMark&) = delete;
    ~WalkMark() { tWalk = mRecord.previous; }

    void SetEntryLength(std::uint64_t length) { mRecord.entryLength = length; }

private:
    WalkRecord mRecord;
};

// The walk's record when path is the entry it is at, null otherwise. The string that the
// walk handed over is known by its address, whatever its length; an equal copy, which an
// override may pass instead, by its units.
WalkRecord* WalkAt(const KString& path) {
    WalkRecord* record = tWalk;
    if (!record)
        return nullptr;
    if (&path == record->entryPath)
        return record;
    const wchar_t* entry = record->entryPath->ToChars();
    const wchar_t* text = path.ToChars();
    std::uint64_t i = 0;
    while (i < record->entryLength && text[i] == entry[i])
        ++i;
    return i == record->entryLength && text[i] == 0 ? record : nullptr;
}

// Puts the walk's path back to its directory's when the level's walk ends, so that the
// string that the level was handed reads as it did when the base operation returns.
class PathRestore {
public:
    PathRestore(WalkPath& path, std::uint64_t length) : mPath(path), mLength(length) {}
    PathRestore(const PathRestore&) = delete;
    PathRestore& operator=(const PathRestore&) = delete;
    ~PathRestore() { mPath.Leave(mLength); }

private:
    WalkPath& mPath;
    std::uint64_t mLength;
};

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
    WalkMark walking(nullptr, &opened, path, path.GetLen(), nullptr);
    return handler.DeleteDirectory(path);
}

bool ZYLFileHandler::DeleteDirectory(const KString& path) {
    // The first unit, not GetLen: the walk's own strings would be counted again, at every
    // level.
    if (path.ToChars()[0] == 0) {
        platform::Refuse(platform::Refusal::InvalidArgument);
        return false; // nothing that names a directory
    }
    platform::DeleteWalk own;
    platform::DeleteWalk* directory = &own;
    WalkRecord* record = WalkAt(path);
    if (record) {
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
    // directory level is one call deeper; DeeperCall keeps that within the stack. Below a
    // walk's root, the entries' paths are written into the string that the walk handed to
    // this level (whatever string the override passed on): one string serves the whole
    // depth, and this level gives it back as it found it.
    WalkPath* shared = record ? record->walkPath : nullptr;
    std::uint64_t length = shared ? record->entryLength : 0;
    std::optional<WalkPath> fresh;
    if (!shared) {
        shared = &fresh.emplace(path);
        length = shared->RootLength();
    }
    {
        PathRestore restore(*shared, length);
        WalkMark walking(directory, nullptr, shared->Text(), length, shared);
        while (directory->Next()) {
            std::uint64_t entryLength = shared->Enter(length, directory->Name());
            if (!entryLength)
                continue; // no memory for this one; the final removal reports what stays
            walking.SetEntryLength(entryLength);
            // Results are not examined: the walk goes on, and the final removal tells
            // whether everything went.
            if (directory->Kind() == platform::WalkEntryKind::File)
                DelFile(shared->Text());
            else
                DeeperCall(*this, shared->Text()).Run();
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
