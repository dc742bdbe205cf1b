#pragma once

namespace zyl::platform {

// A child process running a program. A child that still runs when its holder goes is
// killed and waited for, so none outlives the holder.
class ChildProcess {
public:
    ChildProcess() noexcept = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // Starts the program with the arguments after its own name; it shares this process's
    // environment and standard streams. False when it cannot start or one already runs.
    bool Start(const wchar_t* program, const wchar_t* const* arguments, int count) noexcept;
    // Ends the child at once, giving it no chance to clean up (SIGKILL on POSIX,
    // TerminateProcess on Win32), and waits for it. False when none runs.
    bool Kill() noexcept;
    // Waits at most the given time for the child to end. True, with its exit code, when it
    // ended; false when it still runs or none was started.
    bool Wait(int milliseconds, int& exitCode) noexcept;

    struct State; // the backend's, in memory of the C runtime's; null when none runs

private:
    State* mState = nullptr;
};

} // namespace zyl::platform
