/*
 * Runs a test's work under another account in a forked child, because a change of user holds for
 * the whole process and the test itself must keep its rights. Each function supplies the step that
 * sets up the child's IDs; RunForkedChild runs it before the work and reports its failure.
 */
#include "support/AccountRun.h"

#include <unistd.h>

#include "support/posix/ForkedChild.h"

namespace zyltest {

int RunAsAccount(const Owner& account, const std::function<int()>& work, std::string* why) {
    return RunForkedChild([&account] { return BecomeAccount(account, nullptr); }, work,
                          "the child cannot become the account", why);
}

int RunWithAccountAs(const Owner& account, AccountIs which, const std::function<int()>& work,
                     std::string* why) {
    return RunForkedChild(
        [&account, which] {
            auto user = static_cast<uid_t>(account.user);
            auto group = static_cast<gid_t>(account.group);
            uid_t administrator = geteuid();
            gid_t administrators = getegid();
            // The group first: once the effective user is the account's, it may set no group.
            if (which == AccountIs::RealUser)
                return setresgid(group, administrators, administrators) == 0 &&
                       setresuid(user, administrator, administrator) == 0;
            // The arguments are the real, effective and saved IDs. Here only the effective one
            // becomes the account's, the one that file access is judged by.
            return setresgid(administrators, group, administrators) == 0 &&
                   setresuid(administrator, user, administrator) == 0;
        },
        work, "the child cannot take on the account as one of its users", why);
}

} // namespace zyltest
