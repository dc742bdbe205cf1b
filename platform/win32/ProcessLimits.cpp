#include "zyl/platform/ProcessLimits.h"

#include <windows.h>

#include "Handles.h"

namespace zyl::platform {

int OpenHandleCount() noexcept {
    DWORD count = 0;
    // A running process always holds handles: a count of none means that the system keeps
    // no count (wine answers so).
    if (!GetProcessHandleCount(GetCurrentProcess(), &count) || count == 0)
        return -1;
    return static_cast<int>(count);
}

ScopedOpenFileLimit::~ScopedOpenFileLimit() = default;

bool ScopedOpenFileLimit::Set(unsigned long) noexcept {
    return false;
}

namespace {

struct Task {
    void (*run)(void*);
    void* context;
};

DWORD WINAPI RunTask(void* task) {
    auto* t = static_cast<Task*>(task);
    t->run(t->context);
    return 0;
}

} // namespace

bool RunOnThreadWithStack(std::size_t stackBytes, void (*task)(void*), void* context) noexcept {
    Task t{task, context};
    // A reservation: the thread's whole stack, not just its first commit.
    win32::ScopedKernelHandle thread(
        CreateThread(nullptr, stackBytes, RunTask, &t, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    return thread.IsValid() && WaitForSingleObject(thread.Get(), INFINITE) == WAIT_OBJECT_0;
}

} // namespace zyl::platform
