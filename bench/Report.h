#pragma once

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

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

// The process's peak resident memory in KiB since it started (VmHWM of /proc/self/status,
// which, unlike the rusage figure, starts afresh at exec); 0 when it cannot be read.
inline long PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::stol(line.substr(6));
    return 0;
}

} // namespace zylbench
