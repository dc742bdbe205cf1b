#pragma once

#include <string>
#include <vector>

#include "ZYLDevices.h"

namespace zylbench {

// One benchmark operation on a prepared input. Each runs the module's operation once (or
// the stated number of times), prints its result line and returns the process's exit code:
// 0 when the operation reported success, 1 when it did not, 2 for wrong arguments. With dry
// set it does everything but the operation itself, so that the runner can take the set-up's
// system calls and memory away from the operation's.
struct Workload {
    const char* name;
    const char* usage; // the arguments after the name
    int (*run)(ZYL::Devices::IFileHandler& handler, const std::vector<std::string>& args, bool dry);
};

// Every workload the driver knows.
const std::vector<Workload>& AllWorkloads();

} // namespace zylbench
