#pragma once

#include <cstddef>

#include "common/DeleteThreads.h"
#include "common/NameList.h"

namespace zyl::platform {

// Entries that a tree shows before its subdirectories are handed to a pool of threads: a
// small tree (a temporary directory) never pays for a thread's start.
constexpr std::size_t kParallelFrom = 1000;

// What a walk does after it offered a directory's subdirectories to the pool.
enum class HandOff {
    Declined,  // the walk goes on with them itself
    AllGone,   // the pool deleted every one of them
    ListAgain, // one stayed in part (no descriptor was left to a thread, say): what stayed
               // is met again by listing the directory once more, on the walk's thread
};

// Threads that delete the subdirectories of one directory side by side, for a tree delete
// that proved large; the one hand-off policy of both backends' walks. Each thread runs the
// serial walk (deleteIn) relative to the directory that the offering walk holds open, so
// none of them can be led out of the tree. The threads start the first time there is work
// and are all joined when the pool goes: none outlives the delete that made it. Where no
// thread can be started, the calling thread does all the work itself.
template <typename Directory, typename Unit> class DeletePool {
public:
    // Deletes the entry name of the directory: a directory with everything below it.
    using DeleteIn = bool (*)(Directory directory, const Unit* name) noexcept;

    explicit DeletePool(DeleteIn deleteIn) noexcept : mDeleteIn(deleteIn) {}
    DeletePool(const DeletePool&) = delete;
    DeletePool& operator=(const DeletePool&) = delete;
    ~DeletePool() {
        if (!mThreads.IsPrepared())
            return;
        mThreads.Lock();
        mStopping = true;
        mThreads.WakeWorkers();
        mThreads.Unlock();
        mThreads.JoinAll();
    }

    // Offered by a walk in directory, which has seen that many entries of its tree, once
    // per directory: offered tells whether its names were offered before, and is set when
    // the pool takes them. The subdirectories that names still holds go to the pool's
    // threads and the calling one when the tree proved large, two or more are left and
    // threads are allowed; the names are then all taken, and the call returns when all are
    // done.
    HandOff Offer(Directory directory, NameList<Unit>& names, std::size_t seen,
                  bool& offered) noexcept {
        // The pool costs nothing until a tree proves large: only then does it read the
        // processors and the environment, and start its threads.
        if (offered || seen < kParallelFrom || !names.TwoOrMoreLeft() ||
            DeleteThreadsAllowed() <= 1)
            return HandOff::Declined;
        if (!mThreads.IsPrepared() && !mThreads.Prepare())
            return HandOff::Declined;
        offered = true;
        return DeleteAll(directory, names) ? HandOff::AllGone : HandOff::ListAgain;
    }

private:
    static void Work(void* argument) {
        auto* pool = static_cast<DeletePool*>(argument);
        pool->mThreads.Lock();
        while (!pool->mStopping) {
            if (!pool->DeleteOne())
                pool->mThreads.WaitForWork();
        }
        pool->mThreads.Unlock();
    }

    // Takes the next name and deletes it; false when none is left. Called with the lock
    // held, which it releases while it deletes.
    bool DeleteOne() {
        const Unit* name = mNames ? mNames->Take() : nullptr;
        if (!name)
            return false;
        ++mBusy;
        Directory directory = mDirectory;
        mThreads.Unlock();
        bool gone = mDeleteIn(directory, name);
        mThreads.Lock();
        mAllGone = mAllGone && gone;
        if (--mBusy == 0)
            mThreads.WakeFeeder();
        return true;
    }

    bool DeleteAll(Directory directory, NameList<Unit>& names) {
        mThreads.Lock();
        mDirectory = directory;
        mNames = &names;
        mAllGone = true;
        if (!mTriedStart) {
            mTriedStart = true; // the threads wait on the lock that this thread holds
            int wanted = DeleteThreadsAllowed() - 1;
            mThreads.Start(wanted < DeleteThreads::kMost ? wanted : DeleteThreads::kMost, Work,
                           this);
        }
        mThreads.WakeWorkers();
        while (DeleteOne()) {
        }
        while (mBusy > 0)
            mThreads.WaitForIdle();
        mNames = nullptr;
        bool allGone = mAllGone;
        mThreads.Unlock();
        return allGone;
    }

    DeleteIn mDeleteIn;
    DeleteThreads mThreads;
    bool mTriedStart = false;
    bool mStopping = false;
    Directory mDirectory{};
    NameList<Unit>* mNames = nullptr; // the batch, while there is one
    int mBusy = 0;                    // deletions of the batch under way
    bool mAllGone = true;
};

} // namespace zyl::platform
