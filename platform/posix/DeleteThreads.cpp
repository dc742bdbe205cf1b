// The delete pool's threads on POSIX: pthreads, a mutex and two condition variables.
#include "common/DeleteThreads.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <cstddef>

#include "common/RuntimeHeap.h"

namespace zyl::platform {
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

struct DeleteThreads::State {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t work = PTHREAD_COND_INITIALIZER; // a batch came, or the pool stops
    pthread_cond_t idle = PTHREAD_COND_INITIALIZER; // no deletion of the batch runs
    pthread_t threads[kMost];
    int started = 0;
    void (*run)(void*) = nullptr;
    void* argument = nullptr;

    ~State() {
        pthread_cond_destroy(&idle);
        pthread_cond_destroy(&work);
        pthread_mutex_destroy(&lock);
    }

    static void* Run(void* state) {
        auto* self = static_cast<State*>(state);
        self->run(self->argument);
        return nullptr;
    }
};

int DeleteThreadsAllowed() noexcept {
    pthread_once(&gThreadsOnce, ReadThreads);
    return gThreads;
}

DeleteThreads::~DeleteThreads() {
    FreeState(mState);
}

bool DeleteThreads::Prepare() noexcept {
    if (!mState)
        mState = MakeState<State>();
    return mState != nullptr;
}

int DeleteThreads::Start(int count, void (*work)(void*), void* argument) noexcept {
    State& state = *mState;
    state.run = work;
    state.argument = argument;
    pthread_attr_t attributes;
    if (count <= 0 || pthread_attr_init(&attributes) != 0)
        return 0;
    pthread_attr_setstacksize(&attributes, kStackSize);
    // The threads take no signal: the host's handlers run on its own threads, as before.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    while (state.started < count &&
           pthread_create(&state.threads[state.started], &attributes, State::Run, &state) == 0)
        ++state.started;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    pthread_attr_destroy(&attributes);
    return state.started;
}

void DeleteThreads::JoinAll() noexcept {
    for (; mState->started > 0; --mState->started)
        pthread_join(mState->threads[mState->started - 1], nullptr);
}

void DeleteThreads::Lock() noexcept {
    pthread_mutex_lock(&mState->lock);
}

void DeleteThreads::Unlock() noexcept {
    pthread_mutex_unlock(&mState->lock);
}

void DeleteThreads::WaitForWork() noexcept {
    pthread_cond_wait(&mState->work, &mState->lock);
}

void DeleteThreads::WakeWorkers() noexcept {
    pthread_cond_broadcast(&mState->work);
}

void DeleteThreads::WaitForIdle() noexcept {
    pthread_cond_wait(&mState->idle, &mState->lock);
}

void DeleteThreads::WakeFeeder() noexcept {
    pthread_cond_broadcast(&mState->idle);
}

} // namespace zyl::platform
