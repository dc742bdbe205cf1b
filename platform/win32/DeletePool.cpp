/*
 * Shares the names of one directory between worker threads and the calling thread. DeleteAll
 * publishes directory and names under mLock, wakes the workers, then takes names itself until none
 * is left and waits for deletes still running. Names are taken and results recorded under the
 * lock, which DeleteOne drops only around the delete.
 */
#include "DeletePool.h"

#include "ModuleDetach.h"
#include "common/DeleteThreads.h"

namespace zyl::platform::win32 {
namespace {

constexpr SIZE_T kStackSize = 1024 * 1024;

volatile LONG gDetaching = 0;
INIT_ONCE gThreadsOnce = INIT_ONCE_STATIC_INIT;
int gThreads = 1;

int Processors() {
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0)
        return 1;
    int count = 0;
    // Each round clears the lowest set bit: 1011 becomes 1010, 1000, then 0, which counts 3.
    for (; process; process &= process - 1)
        ++count;
    return count;
}

BOOL CALLBACK ReadThreads(PINIT_ONCE, void*, void**) {
    gThreads = DeleteThreadsFor(Processors());
    return TRUE;
}

} // namespace

void NoteModuleDetach() noexcept {
    InterlockedExchange(&gDetaching, 1);
}

bool ModuleDetaching() noexcept {
    return InterlockedCompareExchange(&gDetaching, 0, 0) != 0;
}

DeletePool::DeletePool(DeleteEntry deleteEntry) noexcept : mDeleteEntry(deleteEntry) {}

DeletePool::~DeletePool() {
    AcquireSRWLockExclusive(&mLock);
    // Set under the lock, so no worker can test the flag and then miss the wake before it sleeps.
    mStopping = true;
    WakeAllConditionVariable(&mWork);
    ReleaseSRWLockExclusive(&mLock);
    for (int i = 0; i < mStarted; ++i) {
        WaitForSingleObject(mThreads[i], INFINITE);
        CloseHandle(mThreads[i]);
    }
}

int DeletePool::Threads() noexcept {
    // Asked before the cached count, so a detach counts even after the count was read.
    if (ModuleDetaching())
        return 1;
    InitOnceExecuteOnce(&gThreadsOnce, ReadThreads, nullptr, nullptr);
    return gThreads;
}

DWORD WINAPI DeletePool::Work(void* argument) {
    auto* pool = static_cast<DeletePool*>(argument);
    AcquireSRWLockExclusive(&pool->mLock);
    while (!pool->mStopping) {
        if (!pool->DeleteOne())
            SleepConditionVariableSRW(&pool->mWork, &pool->mLock, INFINITE, 0);
    }
    ReleaseSRWLockExclusive(&pool->mLock);
    return 0;
}

// Starts as many threads as allowed, fewer where the system refuses one: the delete goes on
// with those that started, or with the calling thread alone.
void DeletePool::Start() {
    // Set before any attempt, so a refused start is not repeated for the next directory.
    mTriedStart = true;
    // The calling thread works too: for 8 threads, 7 are started.
    int wanted = Threads() - 1;
    if (wanted > kMostThreads)
        wanted = kMostThreads;
    while (mStarted < wanted) {
        HANDLE thread = CreateThread(nullptr, kStackSize, Work, this,
                                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
        if (!thread)
            break;
        mThreads[mStarted++] = thread;
    }
}

bool DeletePool::DeleteOne() {
    const wchar_t* name = mNames ? mNames->Take() : nullptr;
    if (!name)
        return false;
    // Counted before the lock is released, or DeleteAll could see 0 and return during this delete.
    ++mBusy;
    HANDLE directory = mDirectory;
    ReleaseSRWLockExclusive(&mLock);
    bool gone = mDeleteEntry(directory, name);
    AcquireSRWLockExclusive(&mLock);
    mAllGone = mAllGone && gone;
    if (--mBusy == 0)
        WakeAllConditionVariable(&mIdle);
    return true;
}

bool DeletePool::DeleteAll(HANDLE directory, NameList<wchar_t>& names) noexcept {
    AcquireSRWLockExclusive(&mLock);
    mDirectory = directory;
    mNames = &names;
    mAllGone = true;
    if (!mTriedStart)
        Start(); // the threads wait on the lock that this thread holds
    WakeAllConditionVariable(&mWork);
    while (DeleteOne()) {
    }
    // An empty list is not the end: other threads may still be deleting relative to the caller's
    // handle.
    while (mBusy > 0)
        SleepConditionVariableSRW(&mIdle, &mLock, INFINITE, 0);
    mNames = nullptr;
    mDirectory = nullptr;
    bool allGone = mAllGone;
    ReleaseSRWLockExclusive(&mLock);
    return allGone;
}

} // namespace zyl::platform::win32
