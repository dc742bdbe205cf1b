// The delete pool's threads on Win32: CreateThread, a slim reader/writer lock and two
// condition variables.
#include "common/DeleteThreads.h"

#include <windows.h>

#include "ModuleDetach.h"
#include "common/RuntimeHeap.h"

namespace zyl::platform {
namespace {

// A walk keeps its frames and batches on the heap; its stack stays small at any depth.
constexpr SIZE_T kStackSize = 1024 * 1024;

volatile LONG gDetaching = 0;
INIT_ONCE gThreadsOnce = INIT_ONCE_STATIC_INIT;
int gThreads = 1;

int Processors() {
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0)
        return 1;
    int count = 0;
    for (; process; process &= process - 1)
        ++count;
    return count;
}

BOOL CALLBACK ReadThreads(PINIT_ONCE, void*, void**) {
    gThreads = DeleteThreadsFor(Processors());
    return TRUE;
}

} // namespace

namespace win32 {

void NoteModuleDetach() noexcept {
    InterlockedExchange(&gDetaching, 1);
}

bool ModuleDetaching() noexcept {
    return InterlockedCompareExchange(&gDetaching, 0, 0) != 0;
}

} // namespace win32

struct DeleteThreads::State {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE work = CONDITION_VARIABLE_INIT; // a batch came, or the pool stops
    CONDITION_VARIABLE idle = CONDITION_VARIABLE_INIT; // no deletion of the batch runs
    HANDLE threads[kMost];
    int started = 0;
    void (*run)(void*) = nullptr;
    void* argument = nullptr;

    static DWORD WINAPI Run(void* state) {
        auto* self = static_cast<State*>(state);
        self->run(self->argument);
        return 0;
    }
};

int DeleteThreadsAllowed() noexcept {
    if (win32::ModuleDetaching())
        return 1;
    InitOnceExecuteOnce(&gThreadsOnce, ReadThreads, nullptr, nullptr);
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
    while (state.started < count) {
        HANDLE thread = CreateThread(nullptr, kStackSize, State::Run, &state,
                                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
        if (!thread)
            break;
        state.threads[state.started++] = thread;
    }
    return state.started;
}

void DeleteThreads::JoinAll() noexcept {
    for (; mState->started > 0; --mState->started) {
        HANDLE thread = mState->threads[mState->started - 1];
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
}

void DeleteThreads::Lock() noexcept {
    AcquireSRWLockExclusive(&mState->lock);
}

void DeleteThreads::Unlock() noexcept {
    ReleaseSRWLockExclusive(&mState->lock);
}

void DeleteThreads::WaitForWork() noexcept {
    SleepConditionVariableSRW(&mState->work, &mState->lock, INFINITE, 0);
}

void DeleteThreads::WakeWorkers() noexcept {
    WakeAllConditionVariable(&mState->work);
}

void DeleteThreads::WaitForIdle() noexcept {
    SleepConditionVariableSRW(&mState->idle, &mState->lock, INFINITE, 0);
}

void DeleteThreads::WakeFeeder() noexcept {
    WakeAllConditionVariable(&mState->idle);
}

} // namespace zyl::platform
