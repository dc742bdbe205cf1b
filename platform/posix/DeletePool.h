#pragma once

#include <pthread.h>

#include "common/NameList.h"

namespace zyl::platform::posix {

// Threads that delete the subdirectories of one directory side by side, for a tree delete
// that proved large. Each runs the same walk as the serial delete (DeleteTreeIn), relative
// to the directory that the caller holds open, so none of them can be led out of the tree.
// The threads start the first time there is work and are all joined when the pool goes:
// none outlives the delete that made it. Where no thread can be started, the calling thread
// does all the work itself.
class DeletePool {
public:
    DeletePool() noexcept;
    DeletePool(const DeletePool&) = delete;
    DeletePool& operator=(const DeletePool&) = delete;
    ~DeletePool();

    // The most threads that a delete uses, the calling one included: at most the processors
    // that the process may run on and 8, or what ZYL_DELETE_THREADS says (read once per
    // process); 1 when threads are off.
    static int Threads() noexcept;

    // Deletes, relative to the open directory, every subdirectory that names still holds,
    // with the pool's threads and the calling one, and returns when all are done. False when
    // one of them stayed in part; the names are then all taken all the same.
    bool DeleteAll(int directory, NameList<char>& names) noexcept;

private:
    static void* Work(void* argument);
    void Start();
    // Takes the next name and deletes it; false when none is left. Called with mLock held,
    // which it releases while it deletes.
    bool DeleteOne();

    pthread_mutex_t mLock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t mWork = PTHREAD_COND_INITIALIZER; // a batch came, or the pool stops
    pthread_cond_t mIdle = PTHREAD_COND_INITIALIZER; // no deletion of the batch runs
    static constexpr int kMostThreads = 64;
    pthread_t mThreads[kMostThreads];
    int mStarted = 0;
    bool mTriedStart = false;
    bool mStopping = false;
    int mDirectory = -1;
    NameList<char>* mNames = nullptr; // the batch, while there is one
    int mBusy = 0;                    // deletions of the batch under way
    bool mAllGone = true;
};

} // namespace zyl::platform::posix
