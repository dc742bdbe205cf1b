#pragma once

#include <chrono>
#include <cstdio>

namespace zylbench {

// Seconds on a steady clock, for timing one operation inside the driver.
inline double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// One "key=value" field of the driver's result line; the runner reads the last line.
inline void Field(const char* key, double value) {
    std::printf("%s=%.9g ", key, value);
}
inline void EndLine() {
    std::printf("\n");
}

} // namespace zylbench
