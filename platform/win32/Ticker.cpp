/*
 * Calls a function at intervals on a thread of its own until stopped. Start hands the thread a
 * heap State, which Run reads through its argument; Stop sets the event, waits for the thread and
 * only then frees what it was using.
 */
#include "zyl/platform/Ticker.h"

#include <windows.h>

#include <cstdlib>
#include <new>

namespace zyl::platform {

struct Ticker::State {
    Tick tick;
    void* context;
    int milliseconds;
    HANDLE stop; // an event that Stop sets
    HANDLE thread;
};

namespace {

// The wait begins anew after each tick returns: with 50 milliseconds and a tick that takes 20,
// calls start about 70 apart.
DWORD WINAPI Run(void* argument) {
    auto* state = static_cast<Ticker::State*>(argument);
    // Each wait that times out is one interval gone; the event ends the loop at once.
    while (WaitForSingleObject(state->stop, static_cast<DWORD>(state->milliseconds)) ==
           WAIT_TIMEOUT)
        state->tick(state->context);
    return 0;
}

} // namespace

long long Ticker::NowMilliseconds() noexcept {
    return static_cast<long long>(GetTickCount64());
}

bool Ticker::Start(Tick tick, void* context, int milliseconds) noexcept {
    if (mState || !tick || milliseconds <= 0)
        return false;
    void* memory = std::malloc(sizeof(State));
    if (!memory)
        return false;
    auto* state = new (memory) State{tick, context, milliseconds, nullptr, nullptr};
    state->stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (state->stop)
        state->thread = CreateThread(nullptr, 0, Run, state, 0, nullptr);
    // The thread stays null when the event could not be made, so this covers both failures.
    if (!state->thread) {
        if (state->stop)
            CloseHandle(state->stop);
        std::free(memory);
        return false;
    }
    mState = state;
    return true;
}

void Ticker::Stop() noexcept {
    if (!mState)
        return;
    SetEvent(mState->stop);
    // A tick must not call Stop: the thread would wait here for its own end.
    WaitForSingleObject(mState->thread, INFINITE);
    CloseHandle(mState->thread);
    CloseHandle(mState->stop);
    std::free(mState);
    mState = nullptr;
}

} // namespace zyl::platform
