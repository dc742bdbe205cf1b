#pragma once

namespace zyl::platform {

// The most threads that one tree delete uses, the calling one included, for a process that
// may run on the given number of processors: at most those processors and 8, or what
// ZYL_DELETE_THREADS says (1 or 0 turns the threads off; at most 64); never less than 1.
int DeleteThreadsFor(int processors) noexcept;

// The backend's count for this process: DeleteThreadsFor the processors that the process
// may run on, counted once per process; 1 while threads may not be started (Win32: while
// the module is being unloaded).
int DeleteThreadsAllowed() noexcept;

// The threads of one delete pool and the lock they share with the thread that feeds them,
// each backend's own (posix/DeleteThreads.cpp, win32/DeleteThreads.cpp): what the pool
// needs of the system and nothing more. Nothing is made until Prepare.
class DeleteThreads {
public:
    // The most threads that one pool starts besides the calling one.
    static constexpr int kMost = 63;

    DeleteThreads() noexcept = default;
    DeleteThreads(const DeleteThreads&) = delete;
    DeleteThreads& operator=(const DeleteThreads&) = delete;
    // Every thread started must have been joined.
    ~DeleteThreads();

    // Makes the lock and its conditions; false when there is no memory for them. Once.
    bool Prepare() noexcept;
    bool IsPrepared() const noexcept { return mState != nullptr; }

    // Once, after Prepare: starts count threads (at most kMost), each running
    // work(argument); fewer where the system refuses one (a process limit, no memory). The
    // threads take no signal. Returns how many run.
    int Start(int count, void (*work)(void*), void* argument) noexcept;
    // Waits for every thread started to return.
    void JoinAll() noexcept;

    void Lock() noexcept;
    void Unlock() noexcept;
    // With the lock held: releases it until WakeWorkers, and holds it again.
    void WaitForWork() noexcept;
    void WakeWorkers() noexcept;
    // With the lock held: releases it until WakeFeeder, and holds it again.
    void WaitForIdle() noexcept;
    void WakeFeeder() noexcept;

private:
    struct State; // the backend's, in memory of the C runtime's
    State* mState = nullptr;
};

} // namespace zyl::platform
