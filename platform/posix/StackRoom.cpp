#include "zyl/platform/StackRoom.h"

#include <pthread.h>
#include <signal.h>

#include <cstdint>

namespace zyl::platform {
namespace {

// The lowest address of this thread's usable stack (its guard page excluded); 0 when the
// system does not tell. Read once per thread: for the main thread it costs a look at the
// process's mappings.
thread_local std::uintptr_t tStackLow = 0;
thread_local bool tStackRead = false;

std::uintptr_t StackLow() {
    if (tStackRead)
        return tStackLow;
    tStackRead = true;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return 0;
    void* low = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attributes, &low, &size) == 0)
        tStackLow = reinterpret_cast<std::uintptr_t>(low);
    pthread_attr_destroy(&attributes);
    return tStackLow;
}

struct Task {
    void (*run)(void*);
    void* context;
};

void* RunTask(void* task) {
    auto* t = static_cast<Task*>(task);
    t->run(t->context);
    return nullptr;
}

} // namespace

std::size_t StackBytesLeft() noexcept {
    std::uintptr_t low = StackLow();
    // The frame's own address, not a local's: a sanitizer may keep locals on a heap of its
    // own.
    auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    return low != 0 && here > low ? here - low : 0;
}

bool RunOnThreadWithStack(std::size_t stackBytes, void (*task)(void*), void* context) noexcept {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    Task t{task, context};
    pthread_t thread;
    // The thread takes no signal: the host's handlers run on its own threads, as before.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    bool started = pthread_attr_setstacksize(&attributes, stackBytes) == 0 &&
                   pthread_create(&thread, &attributes, RunTask, &t) == 0;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    pthread_attr_destroy(&attributes);
    return started && pthread_join(thread, nullptr) == 0;
}

} // namespace zyl::platform
