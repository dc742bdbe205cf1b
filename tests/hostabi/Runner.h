#pragma once

// A table-driven runner that needs nothing but the C runtime: each case is a function that
// returns whether all of its checks held; CHECK prints the first one that did not and ends
// the case. The program closes with "N passed, N failed" and exits non-zero on a failure.
#include <cstdio>

namespace hostabi {

struct Case {
    const char* name;
    bool (*run)();
};

#define CHECK(condition)                                                                           \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::printf("  %s:%d: CHECK(%s) failed\n", __FILE__, __LINE__, #condition);            \
            return false;                                                                          \
        }                                                                                          \
    } while (0)

template <int N> int RunCases(const Case (&cases)[N]) {
    int passed = 0, failed = 0;
    for (const Case& entry : cases) {
        std::printf("[ RUN  ] %s\n", entry.name);
        bool ok = entry.run();
        std::printf("[ %s ] %s\n", ok ? " OK " : "FAIL", entry.name);
        ++(ok ? passed : failed);
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}

} // namespace hostabi
