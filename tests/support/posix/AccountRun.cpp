#include "support/AccountRun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zyltest {

int RunAsAccount(const Owner& account, const std::function<int()>& work, std::string* why) {
    pid_t child = fork();
    if (child < 0) {
        if (why)
            *why = std::string("fork: ") + std::strerror(errno);
        return -1;
    }
    if (child == 0) {
        std::string ignored;
        // _exit: the child leaves without running the test program's exit handlers.
        _exit(BecomeAccount(account, &ignored) ? (work() & 0xFF) : 255);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) {
            if (why)
                *why = std::string("waitpid: ") + std::strerror(errno);
            return -1;
        }
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 255) {
        if (why)
            *why = "the child could not become the account or did not end normally";
        return -1;
    }
    return WEXITSTATUS(status);
}

} // namespace zyltest
