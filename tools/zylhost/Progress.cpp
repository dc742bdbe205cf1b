#include "Progress.h"

#include <cstdio>
#include <cstdlib>

#include "zyl/platform/Console.h"

namespace zylhost {
namespace {

// Four times a second: often enough to look alive, seldom enough to cost nothing. The
// tests of the tool shorten it through ZYLHOST_PROGRESS_INTERVAL_MS, so that a small tree
// shows a line under a pseudo-terminal.
int IntervalMilliseconds() {
    static const int interval = [] {
        const char* given = std::getenv("ZYLHOST_PROGRESS_INTERVAL_MS");
        int value = given ? std::atoi(given) : 0;
        return value > 0 && value <= 10000 ? value : 250;
    }();
    return interval;
}

} // namespace

bool Progress::Wanted(const Invocation& invocation) {
    return !invocation.quiet && zyl::platform::IsTerminal(zyl::platform::StandardStream::Error);
}

void Progress::Start(const Invocation& invocation, Describe describe, void* context) {
    if (!Wanted(invocation))
        return;
    mDescribe = describe;
    mContext = context;
    mStarted = zyl::platform::Ticker::NowMilliseconds();
    mTicker.Start(Tick, this, IntervalMilliseconds());
}

void Progress::Stop() {
    mTicker.Stop();
    if (mDrawn > 0) {
        std::fprintf(stderr, "\r%*s\r", static_cast<int>(mDrawn), "");
        std::fflush(stderr);
        mDrawn = 0;
    }
}

void Progress::Tick(void* self) {
    auto* progress = static_cast<Progress*>(self);
    std::string line = progress->mDescribe(
        progress->mContext,
        (zyl::platform::Ticker::NowMilliseconds() - progress->mStarted) / 1000.0);
    // Padded to the last line's length, so that a shorter line leaves nothing behind.
    int pad = progress->mDrawn > line.size() ? static_cast<int>(progress->mDrawn - line.size()) : 0;
    std::fprintf(stderr, "\r%s%*s", line.c_str(), pad, "");
    std::fflush(stderr);
    progress->mDrawn = line.size() + static_cast<std::size_t>(pad);
}

std::string ShownBytes(double bytes) {
    static const char* const units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    int unit = 0;
    while (bytes >= 1024 && unit < 4) {
        bytes /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, units[unit]);
    return text;
}

} // namespace zylhost
