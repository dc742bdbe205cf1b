/*
 * Counts this process's threads by walking a snapshot that holds the threads of the whole system.
 */
#include "support/Threads.h"

#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

namespace zyltest {

int ThreadCount() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    THREADENTRY32 entry;
    // Thread32First fails unless dwSize holds the structure's size.
    entry.dwSize = sizeof entry;
    int count = 0;
    DWORD self = GetCurrentProcessId();
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        count += entry.th32OwnerProcessID == self;
    CloseHandle(snapshot);
    return count;
}

} // namespace zyltest
