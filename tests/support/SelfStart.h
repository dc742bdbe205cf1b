#pragma once

#include <string>
#include <vector>

#include "zyl/platform/Process.h"

namespace zyltest {

// Starts this very program as a helper child: the flag that tells its main to run a helper
// instead of the tests, then the helper's own arguments.
bool StartSelf(zyl::platform::ChildProcess& child, const char* flag,
               std::vector<std::wstring> arguments);

} // namespace zyltest
