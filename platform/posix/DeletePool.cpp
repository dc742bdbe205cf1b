#include "DeletePool.h"

#include <sched.h>
#include <signal.h>

#include <cstddef>

#include "TreeDeleteCore.h"
#include "common/DeleteThreads.h"

namespace zyl::platform::posix {
namespace {

// A walk keeps its frames and batches on the heap; its stack stays small at any depth.
constexpr std::size_t kStackSize = 1024 * 1024;

pthread_once_t gThreadsOnce = PTHREAD_ONCE_INIT;
int gThreads = 1;

void ReadThreads() {
    cpu_set_t set;
    int processors = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    gThreads = DeleteThreadsFor(processors);
}

} // namespace

DeletePool::DeletePool() noexcept = default;

DeletePool::~DeletePool() {
    pthread_mutex_lock(&mLock);
    mStopping = true;
    pthread_cond_broadcast(&mWork);
    pthread_mutex_unlock(&mLock);
    for (int i = 0; i < mStarted; ++i)
        pthread_join(mThreads[i], nullptr);
    pthread_cond_destroy(&mIdle);
    pthread_cond_destroy(&mWork);
    pthread_mutex_destroy(&mLock);
}

int DeletePool::Threads() noexcept {
    pthread_once(&gThreadsOnce, ReadThreads);
    return gThreads;
}

void* DeletePool::Work(void* argument) {
    auto* pool = static_cast<DeletePool*>(argument);
    pthread_mutex_lock(&pool->mLock);
    while (!pool->mStopping) {
        if (!pool->DeleteOne())
            pthread_cond_wait(&pool->mWork, &pool->mLock);
    }
    pthread_mutex_unlock(&pool->mLock);
    return nullptr;
}

// Starts as many threads as allowed, fewer where the system refuses one (a process limit,
// no memory): the delete goes on with those that started, or with the calling thread alone.
void DeletePool::Start() {
    mTriedStart = true;
    int wanted = Threads() - 1;
    if (wanted > kMostThreads)
        wanted = kMostThreads;
    pthread_attr_t attributes;
    if (wanted <= 0 || pthread_attr_init(&attributes) != 0)
        return;
    pthread_attr_setstacksize(&attributes, kStackSize);
    // The threads take no signal: the host's handlers run on its own threads, as before.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    while (mStarted < wanted && pthread_create(&mThreads[mStarted], &attributes, Work, this) == 0)
        ++mStarted;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    pthread_attr_destroy(&attributes);
}

bool DeletePool::DeleteOne() {
    const char* name = mNames ? mNames->Take() : nullptr;
    if (!name)
        return false;
    ++mBusy;
    int directory = mDirectory;
    pthread_mutex_unlock(&mLock);
    bool gone = DeleteTreeIn(directory, name);
    pthread_mutex_lock(&mLock);
    mAllGone = mAllGone && gone;
    if (--mBusy == 0)
        pthread_cond_broadcast(&mIdle);
    return true;
}

bool DeletePool::DeleteAll(int directory, NameList<char>& names) noexcept {
    pthread_mutex_lock(&mLock);
    mDirectory = directory;
    mNames = &names;
    mAllGone = true;
    if (!mTriedStart)
        Start(); // the threads wait on the lock that this thread holds
    pthread_cond_broadcast(&mWork);
    while (DeleteOne()) {
    }
    while (mBusy > 0)
        pthread_cond_wait(&mIdle, &mLock);
    mNames = nullptr;
    mDirectory = -1;
    bool allGone = mAllGone;
    pthread_mutex_unlock(&mLock);
    return allGone;
}

} // namespace zyl::platform::posix
