/*
 * Starts a child program with posix_spawn and ends its life by a wait or a kill. Start turns the
 * arguments into the system's bytes and keeps the child's pid in mState; while that is set,
 * another Start is refused. Kill, or a Wait that sees the child end, reaps it and frees the state.
 * Destruction kills a child still held.
 */
#include "zyl/platform/Process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "common/RuntimeHeap.h"
#include "zyl/platform/Text.h"

// Declared by <unistd.h> only with _GNU_SOURCE; POSIX has programs declare it themselves.
extern char** environ; // NOLINT(readability-redundant-declaration)

namespace zyl::platform {
namespace {

// The argument vector in UTF-8, null-terminated; everything in malloc's memory.
class ArgumentVector {
public:
    ArgumentVector(const ArgumentVector&) = delete;
    ArgumentVector& operator=(const ArgumentVector&) = delete;
    // calloc zeroes one slot more than count: the last stays null as the vector's terminator, and
    // slots never filled are null for free.
    explicit ArgumentVector(int count)
        : mCount(count), mValues(static_cast<char**>(std::calloc(count + 1, sizeof(char*)))) {}
    ~ArgumentVector() {
        if (mValues)
            for (int i = 0; i < mCount; ++i)
                std::free(mValues[i]);
        std::free(mValues);
    }
    bool Set(int index, const wchar_t* text) {
        Utf8Text bytes;
        if (!mValues || !ToSystemBytes(text, bytes))
            return false;
        mValues[index] = static_cast<char*>(std::malloc(bytes.Length() + 1));
        if (!mValues[index])
            return false;
        for (std::size_t i = 0; i <= bytes.Length(); ++i)
            mValues[index][i] = bytes.Text()[i];
        return true;
    }
    char** Values() const { return mValues; }

private:
    int mCount;
    char** mValues;
};

} // namespace

struct ChildProcess::State {
    pid_t child = 0;
};

ChildProcess::~ChildProcess() {
    Kill();
}

bool ChildProcess::Start(const wchar_t* program, const wchar_t* const* arguments,
                         int count) noexcept {
    if (mState || !program || count < 0)
        return false;
    // With two arguments this holds three strings, the program first, and then the null.
    ArgumentVector argv(count + 1);
    if (!argv.Set(0, program))
        return false;
    for (int i = 0; i < count; ++i)
        if (!argv.Set(i + 1, arguments[i]))
            return false;
    // Made before the child, so that a child once started always has its holder.
    State* state = MakeState<State>();
    if (!state)
        return false;
    // The program is taken as a path, with no search of PATH. The result is an error number, not
    // -1 with errno.
    if (posix_spawn(&state->child, argv.Values()[0], nullptr, nullptr, argv.Values(), environ) !=
        0) {
        FreeState(state);
        return false;
    }
    mState = state;
    return true;
}

bool ChildProcess::Kill() noexcept {
    if (!mState)
        return false;
    // An ended child keeps its pid until it is reaped, so the signal cannot reach a stranger; the
    // wait then reaps it, starting over when a signal interrupts.
    kill(mState->child, SIGKILL);
    int status = 0;
    while (waitpid(mState->child, &status, 0) < 0 && errno == EINTR) {
    }
    FreeState(mState);
    return true;
}

bool ChildProcess::Wait(int milliseconds, int& exitCode) noexcept {
    if (!mState)
        return false;
    // Polled in steps of 10 ms: waitpid has no time limit of its own.
    for (int waited = 0;; waited += 10) {
        int status = 0;
        pid_t ended = waitpid(mState->child, &status, WNOHANG);
        if (ended == mState->child) {
            FreeState(mState);
            // A death by signal is told as shells tell it: SIGKILL, 9, gives 137.
            exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return true;
        }
        if (ended < 0 && errno != EINTR)
            return false;
        // Checked after the look at the child, so 0 looks once without sleeping, and 25 looks at
        // 0, 10, 20 and 30. The child stays held for another Wait or Kill.
        if (waited >= milliseconds)
            return false;
        timespec step{0, 10 * 1000 * 1000};
        nanosleep(&step, nullptr);
    }
}

} // namespace zyl::platform
