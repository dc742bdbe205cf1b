#pragma once

// The forked child that the POSIX faults and account runs are shown in.
#include <functional>
#include <string>

namespace zyltest {

// Runs work in a forked child of this process once prepare has set the child up (taken on an
// account, lowered a limit), and gives the child's answer, work's result (0..254). The child
// shares nothing with the test after its start and ends without the test program's exit
// handlers. -1, with the reason, when the child cannot be had, when prepare fails
// (notPrepared says what it could not do) or when the child does not end normally.
int RunForkedChild(const std::function<bool()>& prepare, const std::function<int()>& work,
                   const char* notPrepared, std::string* why);

} // namespace zyltest
