#include "zyl/platform/ProcessLimits.h"

#include <dirent.h>
#include <sys/resource.h>

#include "Handles.h"

namespace zyl::platform {

int OpenHandleCount() noexcept {
    posix::ScopedDirectoryStream listing(opendir("/proc/self/fd"));
    if (!listing.IsValid())
        return -1;
    int count = 0;
    while (const dirent* entry = readdir(listing.Get()))
        if (entry->d_name[0] != '.')
            ++count;
    return count - 1; // the listing's own descriptor
}

ScopedOpenFileLimit::~ScopedOpenFileLimit() {
    if (!mSet)
        return;
    rlimit limits{};
    if (getrlimit(RLIMIT_NOFILE, &limits) == 0) {
        limits.rlim_cur = mOld;
        setrlimit(RLIMIT_NOFILE, &limits);
    }
}

bool ScopedOpenFileLimit::Set(unsigned long limit) noexcept {
    rlimit limits{};
    if (getrlimit(RLIMIT_NOFILE, &limits) != 0)
        return false;
    unsigned long old = limits.rlim_cur;
    limits.rlim_cur = limit;
    if (setrlimit(RLIMIT_NOFILE, &limits) != 0)
        return false;
    if (!mSet)
        mOld = old;
    mSet = true;
    return true;
}

} // namespace zyl::platform
