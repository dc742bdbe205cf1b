#pragma once

namespace zyl::platform {

// Calls a function at a fixed interval on a thread of its own, until stopped: a tool that
// waits in one long call of the file service draws its progress from here. The function
// runs concurrently with the caller and must only read what the caller shares for it.
class Ticker {
public:
    using Tick = void (*)(void* context);

    Ticker() noexcept = default;
    Ticker(const Ticker&) = delete;
    Ticker& operator=(const Ticker&) = delete;
    // Stops the ticker.
    ~Ticker() { Stop(); }

    // Starts calling tick(context) every interval; the first call comes after one interval.
    // False when the thread cannot be made or a ticker runs already.
    bool Start(Tick tick, void* context, int milliseconds) noexcept;
    // Ends the calls and waits for the one under way; none comes after the return. Safe to
    // call when none runs.
    void Stop() noexcept;

    // A monotonic clock in milliseconds, for the rate of the work that the ticks watch.
    static long long NowMilliseconds() noexcept;

    struct State; // the backend's, in memory of the C runtime's

private:
    State* mState = nullptr;
};

} // namespace zyl::platform
