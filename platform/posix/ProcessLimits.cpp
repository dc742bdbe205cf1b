#include "zyl/platform/ProcessLimits.h"

#include <dirent.h>
#include <sys/resource.h>

#include "Handles.h"
#include "common/RuntimeHeap.h"

namespace zyl::platform {

int OpenHandleCount() noexcept {
    posix::ScopedDirectoryStream listing(opendir("/proc/self/fd"));
    if (!listing.IsValid())
        return -1;
    int count = 0;
    // Skips "." and ".."; the other names are one per descriptor. With 0, 1 and 2 open, the
    // listing's own makes four, and 3 is returned.
    while (const dirent* entry = readdir(listing.Get()))
        if (entry->d_name[0] != '.')
            ++count;
    return count - 1; // the listing's own descriptor
}

struct ScopedOpenFileLimit::State {
    rlim_t old = 0; // the soft limit before the first Set
};

ScopedOpenFileLimit::~ScopedOpenFileLimit() {
    if (!mState)
        return;
    rlimit limits{};
    if (getrlimit(RLIMIT_NOFILE, &limits) == 0) {
        limits.rlim_cur = mState->old;
        setrlimit(RLIMIT_NOFILE, &limits);
    }
    FreeState(mState);
}

bool ScopedOpenFileLimit::Set(unsigned long limit) noexcept {
    rlimit limits{};
    if (getrlimit(RLIMIT_NOFILE, &limits) != 0)
        return false;
    // The state is made first, so that a limit once set is always put back.
    if (!mState && !(mState = MakeState<State>(limits.rlim_cur)))
        return false;
    limits.rlim_cur = limit;
    return setrlimit(RLIMIT_NOFILE, &limits) == 0;
}

} // namespace zyl::platform
