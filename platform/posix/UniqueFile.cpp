#include "UniqueFile.h"

#include <fcntl.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace zyl::platform::posix {
namespace {

constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kUniqueLength = 6;
constexpr int kTries = 100;

// splitmix64: spreads a seed that differs little from the last over every bit.
std::uint64_t Mix(std::uint64_t value) {
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

// A seed that differs from call to call, thread to thread and process to process without a
// system call: the clock (read in user space), a counter and an address that the process's
// layout randomises.
std::uint64_t Seed() {
    static std::atomic<std::uint64_t> calls{0};
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::uint64_t local = 0;
    return Mix(static_cast<std::uint64_t>(now.tv_sec) * 1000000000ull +
               static_cast<std::uint64_t>(now.tv_nsec)) ^
           Mix(calls.fetch_add(1, std::memory_order_relaxed)) ^
           Mix(reinterpret_cast<std::uintptr_t>(&local));
}

} // namespace

int MakeUniqueFileAt(int directory, char* path, unsigned permissions) noexcept {
    std::size_t length = std::strlen(path);
    if (length < kUniqueLength || std::strcmp(path + length - kUniqueLength, "XXXXXX") != 0) {
        errno = EINVAL;
        return -1;
    }
    char* unique = path + length - kUniqueLength;
    std::uint64_t bits = Seed();
    for (int attempt = 0; attempt < kTries; ++attempt) {
        bits = Mix(bits + static_cast<std::uint64_t>(attempt));
        std::uint64_t letters = bits;
        for (std::size_t i = 0; i < kUniqueLength; ++i, letters /= sizeof kLetters - 1)
            unique[i] = kLetters[letters % (sizeof kLetters - 1)];
        int file = openat(directory, path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC,
                          static_cast<mode_t>(permissions & 0777));
        if (file >= 0 || errno != EEXIST)
            return file;
    }
    errno = EEXIST;
    return -1;
}

} // namespace zyl::platform::posix
