// The delete walk's core: a small state machine over directory descriptors, in the shape of
// the fts walk under rm. Each directory is opened relative to its parent without following
// a link, listed once (its files unlinked as the listing yields them, its subdirectories
// noted), then its subdirectories are entered one after the other; a directory is removed
// relative to its parent once everything in it is done. The walk keeps its directories in
// an array on the heap, not on the stack, and holds at most kOpenLimit of them open: deeper
// down the shallowest are closed, and on the way back each is reopened through ".." of its
// child and known again by device and inode. Given a pool, a walk that has listed enough
// entries hands the subdirectories of the directory it is in to the pool's threads, each of
// which deletes them with a walk of its own relative to that directory, and removes the
// directory once all are done.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "TreeDeleteCore.h"
#include "common/DotNames.h"
#include "common/GrowingArray.h"
#include "common/NameList.h"
#include "zyl/platform/FailureCode.h"

namespace zyl::platform::posix {
namespace {

// Directories held open at once, whatever the depth. Enough that a bushy tree seldom
// reopens one; few enough that a process with a low descriptor limit has room to spare.
constexpr std::size_t kOpenLimit = 16;

constexpr int kEntryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The files of the directory being listed, unlinked a batch at a time. A large directory's
// batch goes in the order of inode numbers, as rm's walk does: the inode table is then
// written from one end to the other instead of at random, which on ext4 saves a fifth of
// the time for a million files. (The listing's inode number serves only as an order here,
// never to know an entry again: it is not the one that stat gives on every file system.)
class FileBatch {
public:
    // Unlinks the file now when it cannot be noted, and the whole batch when it is full.
    void Add(int directory, ino_t inode, const char* name) {
        std::size_t length = std::strlen(name) + 1;
        std::size_t offset = mNames.Size();
        // Both arrays grow as a directory needs them, so a small tree costs little memory.
        if (!mEntries.Reserve(mEntries.Size() + 1) || !mNames.Append(name, length)) {
            unlinkat(directory, name, 0);
            return;
        }
        mEntries.Append(Entry{inode, offset}); // has room
        if (mEntries.Size() == kLimit)
            UnlinkAll(directory);
    }

    void UnlinkAll(int directory) {
        Entry* entries = mEntries.Data();
        std::size_t count = mEntries.Size();
        if (count > kSortFrom)
            std::sort(entries, entries + count,
                      [](const Entry& a, const Entry& b) { return a.inode < b.inode; });
        // The walk goes on past a failure, and what stays makes the directory's removal
        // fail; the first failure's errno is kept for the walk to report.
        for (std::size_t i = 0; i < count; ++i)
            if (unlinkat(directory, mNames.Data() + entries[i].offset, 0) != 0 && mFailure == 0)
                mFailure = errno;
        mEntries.Clear();
        mNames.Clear();
    }

    // The errno of the first unlink that failed since the last call; 0 when none did.
    int TakeFailure() {
        int failure = mFailure;
        mFailure = 0;
        return failure;
    }

private:
    struct Entry {
        ino_t inode;
        std::size_t offset; // of its name in mNames
    };
    // At most this many files are noted before they go; past this many they go sorted.
    static constexpr std::size_t kLimit = 100000;
    static constexpr std::size_t kSortFrom = 10000;
    int mFailure = 0;

    GrowingArray<Entry, 64> mEntries;
    GrowingArray<char, 1024> mNames; // each name followed by its zero byte
};

// One directory of the walk. Plain data: the array of frames moves when it grows.
struct Frame {
    DIR* stream;      // while it is open and was listed through a stream; owns fd then
    int fd;           // -1 while it is closed to spare descriptors
    const char* name; // in the parent's directory (the parent frame's list keeps the bytes)
    dev_t device;     // recorded when it is closed, to know it again when it is reopened
    ino_t inode;
    bool listed;
    NameList<char> subdirectories;
    bool handedOff; // its subdirectories went to the pool; it is listed again if one stayed
};

class Walk {
public:
    Walk(int parent, DeletePool* pool) : mParent(parent), mPool(pool) {}
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    ~Walk() {
        KeptFailure kept; // the walk's reason outlives its cleanup
        for (std::size_t i = 0; i < mFrames.Size(); ++i)
            CloseFrame(mFrames[i]);
    }

    bool Run(const char* name, int directory) {
        if (!Push(name, directory))
            return false;
        while (!mFrames.IsEmpty()) {
            Frame& top = mFrames.Back();
            if (!top.listed)
                List(top);
            HandOff handOff = mPool ? mPool->Offer(top.fd, top.subdirectories, mSeen, top.handedOff)
                                    : HandOff::Declined;
            if (handOff == HandOff::ListAgain && top.stream) {
                rewinddir(top.stream);
                top.listed = false;
            }
            if (handOff != HandOff::Declined)
                continue;
            if (const char* subdirectory = top.subdirectories.Take()) {
                Enter(subdirectory);
                continue;
            }
            if (!Leave())
                return Failed();
        }
        return mRemoved || Failed();
    }

private:
    // Notes the errno of a failed call, unless an earlier failure was noted: what failed
    // first is the reason, not the directories above it that were left not empty.
    void Note(int failure) {
        if (mFirstFailure == 0)
            mFirstFailure = failure;
    }
    // False, with errno the first failure's.
    bool Failed() {
        Note(mFiles.TakeFailure());
        Note(errno);
        errno = mFirstFailure;
        return false;
    }

    static void CloseFrame(Frame& frame) {
        if (frame.stream)
            closedir(frame.stream); // closes fd with it
        else if (frame.fd >= 0)
            close(frame.fd);
        frame.stream = nullptr;
        frame.fd = -1;
        frame.subdirectories.Release();
    }

    bool Push(const char* name, int directory) {
        if (!mFrames.Append(
                Frame{nullptr, directory, name, 0, 0, false, NameList<char>{}, false})) {
            close(directory);
            return false;
        }
        ++mOpen;
        return true;
    }

    // Lists the directory once: other entries are unlinked a batch at a time, subdirectories
    // noted for later. Unlinking while listing is safe: a listing may or may not yield an
    // entry removed meanwhile, and it yields every other entry once.
    void List(Frame& frame) {
        frame.listed = true;
        if (!frame.stream)
            frame.stream = fdopendir(frame.fd);
        if (!frame.stream) {
            Note(errno);
            return; // it stays whole, and its removal reports that
        }
        while (const dirent* entry = readdir(frame.stream)) {
            const char* name = entry->d_name;
            if (IsDotOrDotDot(name))
                continue;
            ++mSeen;
            bool directory = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN) { // a file system that does not say
                struct stat status;
                if (fstatat(frame.fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
                    continue; // gone meanwhile
                directory = S_ISDIR(status.st_mode);
            }
            // A result is not examined: what stays makes the directory's removal fail.
            if (directory)
                frame.subdirectories.Add(name);
            else
                mFiles.Add(frame.fd, entry->d_ino, name);
        }
        mFiles.UnlinkAll(frame.fd);
        Note(mFiles.TakeFailure());
    }

    // Opens a noted subdirectory of the top frame and makes it the top.
    void Enter(const char* name) {
        if (mOpen >= kOpenLimit)
            SpareDescriptor();
        int parent = mFrames.Back().fd;
        int directory = openat(parent, name, kEntryFlags);
        if (directory < 0) {
            // Swapped for a link or a file since it was listed: removed as itself, never
            // entered. One that may not be listed goes when it is empty, as rm takes it.
            // Any other failure (no descriptor left) leaves it whole. The reason kept is
            // why it could not be opened, also when it then stays because it is not empty.
            int failure = errno;
            if (failure == ENOTDIR || failure == ELOOP) {
                if (unlinkat(parent, name, 0) != 0)
                    Note(errno);
            } else if (failure == EACCES || failure == EPERM) {
                if (unlinkat(parent, name, AT_REMOVEDIR) != 0)
                    Note(failure);
            } else {
                Note(failure);
            }
            return;
        }
        Push(name, directory);
    }

    // Closes the shallowest open frame below the top. Open frames are always the deepest
    // ones: frames close from the shallow end and reopen from the deep end.
    void SpareDescriptor() {
        if (mFirstOpen + 1 >= mFrames.Size())
            return;
        Frame& frame = mFrames[mFirstOpen];
        struct stat status;
        if (fstat(frame.fd, &status) != 0)
            return; // kept open: without its identity it could not be known again
        frame.device = status.st_dev;
        frame.inode = status.st_ino;
        if (frame.stream)
            closedir(frame.stream);
        else
            close(frame.fd);
        frame.stream = nullptr;
        frame.fd = -1;
        ++mFirstOpen;
        --mOpen;
    }

    // Reopens the closed parent of the top frame through the top's "..". False when it is
    // not the directory that was closed (the tree was moved meanwhile): the walk then stops,
    // since going on could only act outside the tree.
    bool Reopen(Frame& parent, int child) {
        int directory = openat(child, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (directory < 0)
            return false;
        struct stat status;
        if (fstat(directory, &status) != 0 || status.st_dev != parent.device ||
            status.st_ino != parent.inode) {
            close(directory);
            return false;
        }
        parent.fd = directory;
        mFirstOpen = mFrames.Size() - 2;
        ++mOpen;
        return true;
    }

    // Closes the top frame and removes its directory relative to its parent. False when the
    // walk must stop.
    bool Leave() {
        Frame& child = mFrames.Back();
        int parent = mParent;
        if (mFrames.Size() >= 2) {
            Frame& above = mFrames[mFrames.Size() - 2];
            if (above.fd < 0 && !Reopen(above, child.fd))
                return false;
            parent = above.fd;
        }
        CloseFrame(child);
        --mOpen;
        const char* name = child.name; // the parent frame's list keeps the bytes
        mFrames.RemoveLast();
        if (mFirstOpen > mFrames.Size())
            mFirstOpen = mFrames.Size();
        bool removed = unlinkat(parent, name, AT_REMOVEDIR) == 0;
        if (!removed) {
            Note(mFiles.TakeFailure());
            Note(errno);
        }
        if (mFrames.IsEmpty())
            mRemoved = removed;
        return true;
    }

    int mParent;
    DeletePool* mPool;     // null for a walk that stays on its thread
    std::size_t mSeen = 0; // entries listed so far
    GrowingArray<Frame, 16> mFrames;
    std::size_t mOpen = 0;      // frames holding a descriptor
    std::size_t mFirstOpen = 0; // the shallowest of them
    bool mRemoved = false;
    int mFirstFailure = 0; // errno of the first call that failed
    FileBatch mFiles;
};

} // namespace

bool DeleteTreeIn(int parent, const char* name, int directory, DeletePool* pool) noexcept {
    Walk walk(parent, pool);
    return walk.Run(name, directory);
}

bool DeleteTreeIn(int parent, const char* name) noexcept {
    int directory = openat(parent, name, kEntryFlags);
    if (directory >= 0)
        return DeleteTreeIn(parent, name, directory);
    // Not a directory, or a link to one: removed as itself. A directory that may not be
    // listed goes when it is empty.
    if (errno == EACCES || errno == EPERM)
        return unlinkat(parent, name, AT_REMOVEDIR) == 0;
    return (errno == ENOTDIR || errno == ELOOP) && unlinkat(parent, name, 0) == 0;
}

} // namespace zyl::platform::posix
