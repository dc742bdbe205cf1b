/*
 * Answers both kinds of account run with -1 and a reason, without calling the work, so a test can
 * tell that nothing ran.
 */
#include "support/AccountRun.h"

namespace zyltest {

int RunAsAccount(const Owner&, const std::function<int()>&, std::string* why) {
    if (why)
        *why = "a second account needs POSIX here (wine runs every process as one user)";
    return -1;
}

int RunWithAccountAs(const Owner&, AccountIs, const std::function<int()>&, std::string* why) {
    if (why)
        *why = "a process has one user on Windows, not a real and an effective one";
    return -1;
}

} // namespace zyltest
