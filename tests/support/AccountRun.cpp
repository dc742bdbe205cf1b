/*
 * Adapts a plain function pointer and its context to RunAsAccount, whose answer passes through
 * unchanged.
 */
#include "support/AccountRun.h"

namespace zyltest {

int RunForkedAs(const Owner& account, int (*work)(void*), void* context, std::string* why) {
    return RunAsAccount(
        account, [work, context] { return work(context); }, why);
}

} // namespace zyltest
