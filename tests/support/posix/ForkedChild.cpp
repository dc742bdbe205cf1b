/*
 * Forks, runs prepare and then work in the child, and carries the result back to the parent as the
 * exit code.
 */
#include "support/posix/ForkedChild.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zyltest {
namespace {

// The child's answer when prepare failed.
constexpr int kNotPrepared = 255;

} // namespace

int RunForkedChild(const std::function<bool()>& prepare, const std::function<int()>& work,
                   const char* notPrepared, std::string* why) {
    // What this process has buffered would otherwise be written by the child too.
    std::fflush(nullptr);
    pid_t child = fork();
    if (child < 0) {
        if (why)
            *why = std::string("fork: ") + std::strerror(errno);
        return -1;
    }
    if (child == 0) {
        // An exit code has eight bits: 256 arrives as 0, and -1 arrives as 255, which the parent
        // takes for a failed prepare.
        int code = prepare() ? (work() & 0xFF) : kNotPrepared;
        // _Exit need not write out buffered output, so the child's own output is flushed first.
        std::fflush(nullptr);
        std::_Exit(code);
    }
    int status = 0;
    // A signal can interrupt the wait; stopping then would leave the child unreaped.
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) {
            if (why)
                *why = std::string("waitpid: ") + std::strerror(errno);
            return -1;
        }
    if (!WIFEXITED(status) || WEXITSTATUS(status) == kNotPrepared) {
        if (why)
            *why = WIFEXITED(status) ? notPrepared : "the child did not end normally";
        return -1;
    }
    return WEXITSTATUS(status);
}

} // namespace zyltest
