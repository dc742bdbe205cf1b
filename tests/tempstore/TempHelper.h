#pragma once

namespace zyltest {

// The first argument that starts this test program as a helper child of the cross-process
// tests instead of running the tests.
constexpr const char kTempHelperFlag[] = "--temp-helper";

// Runs a helper child. Its arguments, after the flag:
//   worker TEMP_ROOT        activates, makes files and sweeps in rounds; 0 when no file of
//                           its own went missing, 1 when one did, 2 on wrong arguments
//   holder TEMP_ROOT READY  activates, makes one file, writes its activated directory and
//                           the file's path into READY, one a line, and waits to be killed
int RunTempHelper(int argc, char** argv);

} // namespace zyltest
