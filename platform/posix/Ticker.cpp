/*
 * Calls a function repeatedly on a thread of its own until told to stop. Start hands the thread a
 * heap state that both sides share, and the thread sleeps on a condition variable between calls.
 * Stop raises a flag under the lock, wakes the thread and joins it before the state goes.
 */
#include "zyl/platform/Ticker.h"

#include <pthread.h>
#include <time.h>

#include "common/RuntimeHeap.h"

namespace zyl::platform {

struct Ticker::State {
    Tick tick = nullptr;
    void* context = nullptr;
    int milliseconds = 0;
    pthread_t thread{};
    pthread_mutex_t lock{};
    pthread_cond_t wake{};
    // Guarded by lock; the fields that Start fills before the thread exists are read without it.
    bool stopping = false;
};

namespace {

void* Run(void* argument) {
    auto* state = static_cast<Ticker::State*>(argument);
    pthread_mutex_lock(&state->lock);
    while (!state->stopping) {
        timespec until;
        clock_gettime(CLOCK_MONOTONIC, &until);
        // Whole seconds are carried over, as the wait rejects a larger tv_nsec: 700000000 plus
        // 1500 ms gives 2 s and 200000000 ns.
        long long nanoseconds = until.tv_nsec + state->milliseconds * 1000000LL;
        until.tv_sec += static_cast<time_t>(nanoseconds / 1000000000LL);
        until.tv_nsec = static_cast<long>(nanoseconds % 1000000000LL);
        // Waits out the interval unless Stop wakes it; a spurious wake only ticks early.
        while (!state->stopping &&
               pthread_cond_timedwait(&state->wake, &state->lock, &until) == 0) {
        }
        if (state->stopping)
            break;
        // Unlocked during the callback, so Stop can raise the flag meanwhile; its join still waits
        // for the callback to return.
        pthread_mutex_unlock(&state->lock);
        state->tick(state->context);
        pthread_mutex_lock(&state->lock);
    }
    pthread_mutex_unlock(&state->lock);
    return nullptr;
}

} // namespace

long long Ticker::NowMilliseconds() noexcept {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool Ticker::Start(Tick tick, void* context, int milliseconds) noexcept {
    if (mState || !tick || milliseconds <= 0)
        return false;
    State* state = MakeState<State>(tick, context, milliseconds);
    if (!state)
        return false;
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    // Must match the clock Run takes its deadline from; the default is the realtime clock.
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_mutex_init(&state->lock, nullptr);
    pthread_cond_init(&state->wake, &attributes);
    pthread_condattr_destroy(&attributes);
    if (pthread_create(&state->thread, nullptr, Run, state) != 0) {
        pthread_cond_destroy(&state->wake);
        pthread_mutex_destroy(&state->lock);
        FreeState(state);
        return false;
    }
    mState = state;
    return true;
}

void Ticker::Stop() noexcept {
    if (!mState)
        return;
    pthread_mutex_lock(&mState->lock);
    mState->stopping = true;
    pthread_cond_signal(&mState->wake);
    pthread_mutex_unlock(&mState->lock);
    // The thread uses the lock and condition until it ends.
    pthread_join(mState->thread, nullptr);
    pthread_cond_destroy(&mState->wake);
    pthread_mutex_destroy(&mState->lock);
    FreeState(mState);
}

} // namespace zyl::platform
