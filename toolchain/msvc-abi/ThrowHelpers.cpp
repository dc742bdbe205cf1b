// The out-of-line helpers that libstdc++'s containers and strings call to throw, for the
// libraries and programs of this build. Without exceptions nothing could catch what they
// would throw: they end the process with a message, as an uncaught exception would.
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

[[noreturn]] void Fail(const char* what) noexcept {
    std::fprintf(stderr, "fatal: %s\n", what);
    std::abort();
}

} // namespace

namespace std {

const nothrow_t nothrow{};

void __throw_bad_alloc() {
    Fail("out of memory");
}
void __throw_bad_array_new_length() {
    Fail("bad array new length");
}
void __throw_length_error(const char* what) {
    Fail(what);
}
void __throw_logic_error(const char* what) {
    Fail(what);
}
void __throw_out_of_range(const char* what) {
    Fail(what);
}
void __throw_out_of_range_fmt(const char* what, ...) {
    Fail(what);
}
void __throw_invalid_argument(const char* what) {
    Fail(what);
}

// A failed check of the library's own assertions (_GLIBCXX_ASSERTIONS).
void __glibcxx_assert_fail(const char* file, int line, const char* function,
                           const char* condition) noexcept {
    std::fprintf(stderr, "%s:%d: %s: assertion '%s' failed\n", file, line, function, condition);
    std::abort();
}

} // namespace std
