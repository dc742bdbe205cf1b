#include "support/AccountRun.h"

namespace zyltest {

int RunAsAccount(const Owner&, const std::function<int()>&, std::string* why) {
    if (why)
        *why = "a second account needs POSIX here (wine runs every process as one user)";
    return -1;
}

} // namespace zyltest
