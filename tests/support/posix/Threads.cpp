/*
 * Counts the entries of /proc/self/task, one for each running thread; a directory that cannot be
 * opened gives 0.
 */
#include "support/Threads.h"

#include <filesystem>
#include <system_error>

namespace zyltest {

int ThreadCount() {
    std::error_code error;
    int count = 0;
    for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end;
         it.increment(error))
        ++count;
    return count;
}

} // namespace zyltest
