#pragma once

#include <functional>
#include <string>

#include "support/Faults.h"

namespace zyltest {

// Runs work in a forked child of this process that has become the account, and gives the
// child's answer, work's result (0..254): an ordinary user's view of the file system, which
// the administrator's passes over. -1, with the reason, when the child cannot be had or
// cannot become the account. The child shares nothing with the test after its start:
// whatever work does to the process stays in the child, which ends without the test
// program's exit handlers. POSIX with administrator rights only.
int RunAsAccount(const Owner& account, const std::function<int()>& work, std::string* why);

// Which of a child's two users, the real and the effective one, is the account's; the other
// stays the administrator, as in a program installed to run as another user than its caller.
enum class AccountIs { RealUser, EffectiveUser };

// Runs work in a forked child whose real or effective user and group, as which says, are the
// account's and the others the administrator's, and gives work's result (0..254); -1, with
// the reason, as RunAsAccount. POSIX with administrator rights only.
int RunWithAccountAs(const Owner& account, AccountIs which, const std::function<int()>& work,
                     std::string* why);

} // namespace zyltest
