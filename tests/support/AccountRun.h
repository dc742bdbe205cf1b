#pragma once

#include <functional>
#include <string>

#include "support/Faults.h"

namespace zyltest {

// Runs work in a child of this process that has become the account, and gives the child's
// answer (0..255); -1, with the reason, when the child cannot be had. The child shares
// nothing with the test after its start: whatever work does to the process stays in the
// child. POSIX with administrator rights only.
int RunAsAccount(const Owner& account, const std::function<int()>& work, std::string* why);

} // namespace zyltest
