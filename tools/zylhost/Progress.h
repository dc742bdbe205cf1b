#pragma once

#include <string>

#include "Commands.h"
#include "zyl/platform/Ticker.h"

namespace zylhost {

// A line on standard error that tells how long work is getting on, redrawn four times a
// second while one call of the file service runs. The module's operations are single
// calls, so the line is drawn from a second thread that looks at what the call has done
// so far (entries gone, bytes written); work that ends within the first interval shows
// nothing. Drawn only when standard error is a terminal and -q was not given: never in a
// pipe or a log.
class Progress {
public:
    // The line's text now, given the seconds since the start; called on the ticker's
    // thread, so it reads only what the caller leaves alone during the call.
    using Describe = std::string (*)(void* context, double seconds);

    // Whether the invocation draws progress at all.
    static bool Wanted(const Invocation& invocation);

    Progress() = default;
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    ~Progress() { Stop(); }

    // Starts drawing when the invocation wants progress; does nothing otherwise.
    void Start(const Invocation& invocation, Describe describe, void* context);
    // Stops drawing and clears the line; the command's own output follows on a clean line.
    void Stop();

private:
    static void Tick(void* self);

    zyl::platform::Ticker mTicker;
    Describe mDescribe = nullptr;
    void* mContext = nullptr;
    long long mStarted = 0; // milliseconds
    std::size_t mDrawn = 0; // the length of the line on the terminal
};

// A count of bytes for people: "512 B", "12.3 MiB".
std::string ShownBytes(double bytes);

} // namespace zylhost
