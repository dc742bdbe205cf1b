#pragma once

#include <windows.h>

#include "common/NameList.h"

namespace zyl::platform::win32 {

// Threads that delete the subdirectories of one directory side by side, for a tree delete
// that proved large. Each runs the same walk as the serial delete, relative to the handle
// of the directory that the caller holds open. The threads start the first time there is
// work and are all joined when the pool goes: none outlives the delete that made it. Where
// no thread can be started, the calling thread does all the work itself.
class DeletePool {
public:
    // Deletes one entry of the directory, a directory with everything below it.
    using DeleteEntry = bool (*)(HANDLE directory, const wchar_t* name);

    explicit DeletePool(DeleteEntry deleteEntry) noexcept;
    DeletePool(const DeletePool&) = delete;
    DeletePool& operator=(const DeletePool&) = delete;
    ~DeletePool();

    // The most threads that a delete uses, the calling one included: at most the processors
    // that the process may run on and 8, or what ZYL_DELETE_THREADS says (read once per
    // process); 1 when threads are off, and while the module is being unloaded.
    static int Threads() noexcept;

    // Deletes, relative to the open directory, every subdirectory that names still holds,
    // with the pool's threads and the calling one, and returns when all are done. False when
    // one of them stayed in part; the names are then all taken all the same.
    bool DeleteAll(HANDLE directory, NameList<wchar_t>& names) noexcept;

private:
    static DWORD WINAPI Work(void* argument);
    void Start();
    bool DeleteOne(); // with mLock held, which it releases while it deletes

    static constexpr int kMostThreads = 64;
    DeleteEntry mDeleteEntry;
    SRWLOCK mLock = SRWLOCK_INIT;
    CONDITION_VARIABLE mWork = CONDITION_VARIABLE_INIT;
    CONDITION_VARIABLE mIdle = CONDITION_VARIABLE_INIT;
    HANDLE mThreads[kMostThreads];
    int mStarted = 0;
    bool mTriedStart = false;
    bool mStopping = false;
    HANDLE mDirectory = nullptr;
    NameList<wchar_t>* mNames = nullptr;
    int mBusy = 0;
    bool mAllGone = true;
};

} // namespace zyl::platform::win32
