#include "zyl/platform/Ticker.h"

#include <windows.h>

#include "common/RuntimeHeap.h"

namespace zyl::platform {

struct Ticker::State {
    Tick tick = nullptr;
    void* context = nullptr;
    int milliseconds = 0;
    HANDLE stop = nullptr; // an event that Stop sets
    HANDLE thread = nullptr;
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
    State* state = MakeState<State>(tick, context, milliseconds);
    if (!state)
        return false;
    state->stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (state->stop)
        state->thread = CreateThread(nullptr, 0, Run, state, 0, nullptr);
    if (!state->thread) {
        if (state->stop)
            CloseHandle(state->stop);
        FreeState(state);
        return false;
    }
    mState = state;
    return true;
}

void Ticker::Stop() noexcept {
    if (!mState)
        return;
    SetEvent(mState->stop);
    WaitForSingleObject(mState->thread, INFINITE);
    CloseHandle(mState->thread);
    CloseHandle(mState->stop);
    FreeState(mState);
}

} // namespace zyl::platform
