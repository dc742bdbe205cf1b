#pragma once

#include <string>
#include <vector>

#include "zyl/platform/Process.h"

namespace zyltest {

// The first argument that starts the copy test program as a helper child instead of
// running the tests.
constexpr const char kCopyHelperFlag[] = "--copy-helper";

// Runs a helper child. Its arguments, after the flag:
//   copy SOURCE TARGET            copies once with DoFileCopy
//   copy-as USER GROUP SOURCE TARGET
//                                 takes on the account's numbers first, then copies
//   link-as USER GROUP TEXT LINK  takes on the account's numbers, then plants a symbolic
//                                 link at LINK that holds TEXT
//   swap-as USER GROUP DIRECTORY AWAY TARGET MILLISECONDS
//                                 takes on the account's numbers, then for that long, again
//                                 and again, moves DIRECTORY to AWAY, puts a link to TARGET in
//                                 its place and puts the directory back
// Exits 0 when the copy gave true (the link was planted, a swap was made), 1 when it gave
// false (or could not), 2 on wrong arguments or when the account cannot be taken on.
int RunCopyHelper(int argc, char** argv);

// Starts this program as a helper child with the arguments after the flag.
bool StartCopyHelper(zyl::platform::ChildProcess& child, std::vector<std::wstring> arguments);

} // namespace zyltest
