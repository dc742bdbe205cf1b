#include "common/DeletePool.h"

#include <cstdlib>

namespace zyl::platform {
namespace {

// The default stays small: past a handful of threads the file system's own locks, not the
// processors, bound how fast one tree goes.
constexpr int kDefaultMostThreads = 8;
constexpr int kMostThreads = DeleteThreads::kMost + 1;

} // namespace

int DeleteThreadsFor(int processors) noexcept {
    int threads = processors < kDefaultMostThreads ? processors : kDefaultMostThreads;
    // A host turns the threads off with 1 (or 0), or sets another number.
    if (const char* text = std::getenv("ZYL_DELETE_THREADS")) {
        char* end = nullptr;
        long wanted = std::strtol(text, &end, 10);
        if (end != text && *end == 0 && wanted >= 0)
            threads = wanted < 1              ? 1
                      : wanted > kMostThreads ? kMostThreads
                                              : static_cast<int>(wanted);
    }
    return threads < 1 ? 1 : threads;
}

} // namespace zyl::platform
