// The closing thread: one pthread at most, fed through a short list under a mutex.
#include "ClosingThread.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace zyl::platform::posix {
namespace {

// Enough to keep the thread busy while the callers go on. Each waiting descriptor holds a
// file's blocks and one of the process's descriptors, so the list stays short.
constexpr int kMostWaiting = 16;
// The thread is woken when this many wait: a wake for every descriptor would cost the caller
// and the thread a futex call or more each. Fewer are closed when the thread looks again.
constexpr int kWakeAt = kMostWaiting / 2;
// How often the thread looks, and how many looks that find nothing end it.
constexpr long kLookNanoseconds = 10L * 1000 * 1000;
constexpr int kIdleLooks = 10;
// A close needs no more stack than a few frames.
constexpr std::size_t kStackSize = 64 * 1024;

// Plain data that is never destroyed: a library destructor that runs after EndAtExit may
// still close a file, and finds the thread ended.
struct Closing {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t work = PTHREAD_COND_INITIALIZER; // descriptors came, or the end
    int waiting[kMostWaiting] = {};
    int count = 0;         // descriptors in waiting
    bool running = false;  // a thread runs and looks at waiting again before it ends
    bool joinable = false; // thread was started and is not joined yet
    bool ending = false;   // the process ends or the library is unloaded
    pthread_t thread{};
};

Closing gClosing;
pthread_once_t gForksWatched = PTHREAD_ONCE_INIT;

void* Run(void*) {
    Closing& c = gClosing;
    pthread_mutex_lock(&c.lock);
    for (int idleLooks = 0;;) {
        // All that waits is taken at once, so that the callers seldom find the lock held.
        while (c.count > 0) {
            int files[kMostWaiting];
            int taken = c.count;
            for (int i = 0; i < taken; ++i)
                files[i] = c.waiting[i];
            c.count = 0;
            pthread_mutex_unlock(&c.lock);
            for (int i = 0; i < taken; ++i)
                close(files[i]);
            pthread_mutex_lock(&c.lock);
        }
        if (c.ending || idleLooks == kIdleLooks)
            break;
        timespec until{};
        clock_gettime(CLOCK_REALTIME, &until);
        until.tv_nsec += kLookNanoseconds;
        if (until.tv_nsec >= 1000000000L) {
            until.tv_nsec -= 1000000000L;
            ++until.tv_sec;
        }
        pthread_cond_timedwait(&c.work, &c.lock, &until);
        idleLooks = c.count == 0 ? idleLooks + 1 : 0;
    }
    c.running = false;
    pthread_mutex_unlock(&c.lock);
    return nullptr;
}

// With the lock held: starts the thread, after joining the one that ended before it.
bool Start(Closing& c) {
    if (c.joinable)
        pthread_join(c.thread, nullptr); // it has given up the lock and only returns
    c.joinable = false;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    pthread_attr_setstacksize(&attributes, kStackSize);
    // The thread takes no signal: the host's handlers run on its own threads.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    c.joinable = pthread_create(&c.thread, &attributes, Run, nullptr) == 0;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    pthread_attr_destroy(&attributes);
    c.running = c.joinable;
    return c.running;
}

// A fork copies the list but not the thread: the child closes its copies of what waited.
// Those being closed at the fork may or may not be open in the child, and their numbers may
// already name other files there, so the child leaves them (they close on exec or exit).
void BeforeFork() {
    pthread_mutex_lock(&gClosing.lock);
}

void AfterForkInParent() {
    pthread_mutex_unlock(&gClosing.lock);
}

void AfterForkInChild() {
    Closing& c = gClosing;
    for (; c.count > 0; --c.count)
        close(c.waiting[c.count - 1]);
    c.running = false;
    c.joinable = false;
    // The condition still counts the parent's thread among its waiters, and a signal would
    // wait for it to leave: the child's condition starts afresh. The lock is the forking
    // thread's own, taken before the fork.
    pthread_cond_init(&c.work, nullptr);
    pthread_mutex_unlock(&c.lock);
}

void WatchForks() {
    pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild);
}

// Ends the thread when the process ends or the library is unloaded, after it closed what
// waited: its code must not run once the library is gone.
struct EndAtExit {
    EndAtExit() = default;
    EndAtExit(const EndAtExit&) = delete;
    EndAtExit& operator=(const EndAtExit&) = delete;
    ~EndAtExit() {
        Closing& c = gClosing;
        pthread_mutex_lock(&c.lock);
        c.ending = true;
        pthread_cond_signal(&c.work);
        bool join = c.joinable;
        c.joinable = false;
        pthread_mutex_unlock(&c.lock);
        if (join)
            pthread_join(c.thread, nullptr);
    }
} gEndAtExit;

} // namespace

void CloseOnClosingThread(ScopedDescriptor& file) noexcept {
    if (!file.IsValid())
        return;
    pthread_once(&gForksWatched, WatchForks);
    Closing& c = gClosing;
    pthread_mutex_lock(&c.lock);
    if (!c.ending && c.count < kMostWaiting && (c.running || Start(c))) {
        c.waiting[c.count++] = file.Release();
        if (c.count == kWakeAt)
            pthread_cond_signal(&c.work);
    }
    pthread_mutex_unlock(&c.lock);
    file.Reset(); // not handed over: closed here
}

} // namespace zyl::platform::posix
