#include "zyl/platform/StackRoom.h"

#include <windows.h>

#include <cstdint>

#include "Handles.h"
#include "ModuleDetach.h"

namespace zyl::platform {
namespace {

// Below the stack's low end lie its guard page and the room that the system keeps for
// handling a stack overflow: neither is the caller's to use.
constexpr std::size_t kReservedBelow = 64 * 1024;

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

std::size_t StackBytesLeft() noexcept {
    ULONG_PTR low = 0, high = 0;
    GetCurrentThreadStackLimits(&low, &high);
    auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    if (low == 0 || here <= low + kReservedBelow)
        return 0;
    return here - low - kReservedBelow;
}

bool RunOnThreadWithStack(std::size_t stackBytes, void (*task)(void*), void* context) noexcept {
    if (win32::ModuleDetaching())
        return false;
    Task t{task, context};
    // A reservation: the whole stack is set aside, and committed only as it is used.
    win32::ScopedKernelHandle thread(
        CreateThread(nullptr, stackBytes, RunTask, &t, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    return thread.IsValid() && WaitForSingleObject(thread.Get(), INFINITE) == WAIT_OBJECT_0;
}

} // namespace zyl::platform
