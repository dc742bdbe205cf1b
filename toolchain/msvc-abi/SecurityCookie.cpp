// The stack cookie of this binary's stack-protected functions (/GS, -fstack-protector-strong):
// each such function stores __security_cookie, mixed with its stack pointer, below its
// buffers, and before it returns hands the value back to __security_check_cookie, which ends
// the process at once when an overrun changed it. The loader puts a random cookie in place
// of the default value when the load-config directory points at it (LoadConfig.cpp); the
// entry points call __security_init_cookie first, which makes one where the loader did not.
// This file is built without stack protection: it is what the protection calls.
#include <windows.h>

#include <cstdint>

namespace {

// The value that marks a cookie nobody has made yet; the loader looks for it. The top 16
// bits of a cookie stay zero, so that it never reads as a valid pointer.
constexpr std::uint64_t kDefaultCookie = 0x00002B992DDFA232ull;
constexpr std::uint64_t kCookieMask = 0x0000FFFFFFFFFFFFull;
// The code that __fastfail reports for a changed cookie.
constexpr unsigned kFastFailStackCookieCheckFailure = 2;

} // namespace

extern "C" {

std::uintptr_t __security_cookie = kDefaultCookie;

void __cdecl __security_init_cookie() {
    if (__security_cookie != kDefaultCookie && __security_cookie != 0)
        return; // the loader has made one
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    std::uint64_t cookie =
        (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) ^ now.dwLowDateTime;
    cookie ^= static_cast<std::uint64_t>(GetCurrentThreadId()) << 32;
    cookie ^= GetCurrentProcessId();
    cookie ^= GetTickCount64() << 24;
    cookie ^= static_cast<std::uint64_t>(counter.QuadPart) << 32 ^ counter.QuadPart;
    // Where this frame lies differs with each start under address-space randomisation.
    cookie ^= reinterpret_cast<std::uintptr_t>(&cookie);
    cookie &= kCookieMask;
    if (cookie == kDefaultCookie || cookie == 0)
        cookie = kDefaultCookie + 1;
    __security_cookie = cookie;
}

// The stack was overrun: nothing in this process can be trusted to run, not even the
// unhandled-exception filter, so the process ends through the kernel's fast-fail path.
[[noreturn]] void __cdecl __report_gsfailure(std::uintptr_t) {
    asm volatile("int $0x29" : : "c"(kFastFailStackCookieCheckFailure) : "memory");
    __builtin_unreachable();
}

void __cdecl __security_check_cookie(std::uintptr_t cookie) {
    if (cookie != __security_cookie)
        __report_gsfailure(cookie);
}

} // extern "C"
