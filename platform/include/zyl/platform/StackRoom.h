#pragma once

#include <cstddef>

namespace zyl::platform {

// For work whose depth follows the data (a walk that calls back once per directory level):
// how much stack the calling thread has left, and a thread with a large stack to go on on
// when that is too little.

// The bytes of stack below the caller's frame that the calling thread may still use; 0 when
// the system does not tell (a walk then moves to a thread whose stack it knows).
std::size_t StackBytesLeft() noexcept;

// The stack that RunOnLargeStack reserves; its pages are committed only as they are used.
constexpr std::size_t kLargeStackBytes = 64 * 1024 * 1024;

// Runs task(context) on a new thread with a reserved stack of stackBytes and waits for it to
// end, so that the work stays one thread at a time. POSIX: the thread takes no signal.
// Win32: none starts once the module is being unloaded (the loader's lock may be held).
// False, with the task not run, when no thread can start.
bool RunOnThreadWithStack(std::size_t stackBytes, void (*task)(void*), void* context) noexcept;

// RunOnThreadWithStack with kLargeStackBytes.
inline bool RunOnLargeStack(void (*task)(void*), void* context) noexcept {
    return RunOnThreadWithStack(kLargeStackBytes, task, context);
}

} // namespace zyl::platform
