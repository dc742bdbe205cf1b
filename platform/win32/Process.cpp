#include "zyl/platform/Process.h"

#include <windows.h>

#include <cstdlib>
#include <cwchar>

#include "Handles.h"
#include "common/RuntimeHeap.h"

namespace zyl::platform {
namespace {

// Appends one argument to a command line, quoted as the C runtime splits it: backslashes
// count only before a quote, where each is doubled, and a quote is escaped.
void AppendQuoted(wchar_t*& at, const wchar_t* argument) {
    *at++ = L'"';
    for (const wchar_t* unit = argument;; ++unit) {
        std::size_t backslashes = 0;
        while (*unit == L'\\') {
            ++backslashes;
            ++unit;
        }
        if (*unit == 0 || *unit == L'"') {
            // Doubled before the closing quote or an escaped quote, so they stay backslashes.
            for (std::size_t i = 0; i < backslashes * 2; ++i)
                *at++ = L'\\';
            if (*unit == 0)
                break;
            *at++ = L'\\';
            *at++ = L'"';
        } else {
            for (std::size_t i = 0; i < backslashes; ++i)
                *at++ = L'\\';
            *at++ = *unit;
        }
    }
    *at++ = L'"';
}

} // namespace

struct ChildProcess::State {
    win32::ScopedKernelHandle process;
};

ChildProcess::~ChildProcess() {
    Kill();
}

bool ChildProcess::Start(const wchar_t* program, const wchar_t* const* arguments,
                         int count) noexcept {
    if (mState || !program || count < 0)
        return false;
    // Each unit may double and the quotes and blank come on top.
    std::size_t room = 2 * std::wcslen(program) + 4;
    for (int i = 0; i < count; ++i)
        room += 2 * std::wcslen(arguments[i]) + 4;
    auto* line = static_cast<wchar_t*>(std::malloc(room * sizeof(wchar_t)));
    if (!line)
        return false;
    wchar_t* at = line;
    AppendQuoted(at, program);
    for (int i = 0; i < count; ++i) {
        *at++ = L' ';
        AppendQuoted(at, arguments[i]);
    }
    *at = 0;
    // Made before the child, so that a child once started always has its holder.
    State* state = MakeState<State>();
    if (!state) {
        std::free(line);
        return false;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    BOOL ok = CreateProcessW(program, line, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                             &started);
    std::free(line);
    if (!ok) {
        FreeState(state);
        return false;
    }
    win32::ScopedKernelHandle thread(started.hThread);
    state->process.Reset(started.hProcess);
    mState = state;
    return true;
}

bool ChildProcess::Kill() noexcept {
    if (!mState)
        return false;
    TerminateProcess(mState->process.Get(), 137);
    WaitForSingleObject(mState->process.Get(), INFINITE);
    FreeState(mState);
    return true;
}

bool ChildProcess::Wait(int milliseconds, int& exitCode) noexcept {
    if (!mState)
        return false;
    HANDLE process = mState->process.Get();
    if (WaitForSingleObject(process, static_cast<DWORD>(milliseconds)) != WAIT_OBJECT_0)
        return false;
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    FreeState(mState);
    exitCode = static_cast<int>(code);
    return true;
}

} // namespace zyl::platform
