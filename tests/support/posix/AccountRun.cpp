#include "support/AccountRun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zyltest {
namespace {

// The child's answer when it could not become the account.
constexpr int kCannotBecome = 255;

} // namespace

int RunAsAccount(const Owner& account, const std::function<int()>& work, std::string* why) {
    // What this process has buffered would otherwise be written by the child too.
    std::fflush(nullptr);
    pid_t child = fork();
    if (child < 0) {
        if (why)
            *why = std::string("fork: ") + std::strerror(errno);
        return -1;
    }
    if (child == 0) {
        // The child leaves without exit handlers: they are the test program's, not its.
        int code = BecomeAccount(account, nullptr) ? (work() & 0xFF) : kCannotBecome;
        std::fflush(nullptr);
        std::_Exit(code);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) {
            if (why)
                *why = std::string("waitpid: ") + std::strerror(errno);
            return -1;
        }
    if (!WIFEXITED(status) || WEXITSTATUS(status) == kCannotBecome) {
        if (why)
            *why = WIFEXITED(status) ? "the child cannot become the account"
                                     : "the child did not end normally";
        return -1;
    }
    return WEXITSTATUS(status);
}

} // namespace zyltest
