#include "support/AccountRun.h"

#include "support/posix/ForkedChild.h"

namespace zyltest {

int RunAsAccount(const Owner& account, const std::function<int()>& work, std::string* why) {
    return RunForkedChild([&account] { return BecomeAccount(account, nullptr); }, work,
                          "the child cannot become the account", why);
}

} // namespace zyltest
