// The guards of function-local statics that the compiler's code calls in Microsoft's ABI:
// the first thread to reach a static builds it while the others wait, and a thread that
// has seen a static built once never takes the lock for it again.
//
// A guard holds 0 before its static is built, -1 while one thread builds it, and then the
// epoch of the build: a number that grows with every build in this binary. Each thread keeps
// the epoch it last saw; the compiler's code calls _Init_thread_header only when a guard is
// above it, that is, when the static may not yet be built as far as this thread knows.
#include <windows.h>

#include <climits>

namespace {

constexpr int kUninitialised = 0, kBeingInitialised = -1, kEpochStart = INT_MIN;

SRWLOCK gLock = SRWLOCK_INIT;
CONDITION_VARIABLE gBuilt = CONDITION_VARIABLE_INIT;

} // namespace

extern "C" {

int _Init_global_epoch = kEpochStart;
thread_local int _Init_thread_epoch = kEpochStart;

void __cdecl _Init_thread_header(int* guard) {
    AcquireSRWLockExclusive(&gLock);
    while (*guard == kBeingInitialised)
        SleepConditionVariableSRW(&gBuilt, &gLock, INFINITE, 0);
    if (*guard == kUninitialised)
        *guard = kBeingInitialised; // this thread builds it
    else
        _Init_thread_epoch = _Init_global_epoch; // built meanwhile: catch up
    ReleaseSRWLockExclusive(&gLock);
}

void __cdecl _Init_thread_footer(int* guard) {
    AcquireSRWLockExclusive(&gLock);
    *guard = ++_Init_global_epoch;
    _Init_thread_epoch = _Init_global_epoch;
    ReleaseSRWLockExclusive(&gLock);
    WakeAllConditionVariable(&gBuilt);
}

// The build did not finish (it cannot throw here, but the compiler's code may still call
// this): the next thread tries again.
void __cdecl _Init_thread_abort(int* guard) {
    AcquireSRWLockExclusive(&gLock);
    *guard = kUninitialised;
    ReleaseSRWLockExclusive(&gLock);
    WakeAllConditionVariable(&gBuilt);
}

} // extern "C"
