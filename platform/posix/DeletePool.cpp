#include "DeletePool.h"

#include <sched.h>
#include <signal.h>

#include <cstdlib>

#include "TreeDeleteCore.h"

namespace zyl::platform::posix {
namespace {

// The default stays small: past a handful of threads the file system's own locks, not the
// processors, bound how fast one tree goes.
constexpr int kDefaultMostThreads = 8;

// A walk keeps its frames and batches on the heap; its stack stays small at any depth.
constexpr std::size_t kStackSize = 1024 * 1024;

pthread_once_t gThreadsOnce = PTHREAD_ONCE_INIT;
int gThreads = 1;

void ReadThreads() {
    cpu_set_t set;
    int processors = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    int threads = processors < kDefaultMostThreads ? processors : kDefaultMostThreads;
    // A host turns the threads off with 1 (or 0), or sets another number.
    if (const char* text = std::getenv("ZYL_DELETE_THREADS")) {
        char* end = nullptr;
        long wanted = std::strtol(text, &end, 10);
        if (end != text && *end == 0 && wanted >= 0)
            threads = wanted < 1 ? 1 : wanted > 64 ? 64 : static_cast<int>(wanted);
    }
    gThreads = threads < 1 ? 1 : threads;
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
