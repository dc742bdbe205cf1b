#pragma once

namespace zyltest {

// The main of a test program that also serves as its own helper child (see StartSelf):
// started with helperFlag first, it runs helper with the arguments after the flag and gives
// its exit code; otherwise it runs the tests.
int RunTestsOrHelper(int argc, char** argv, const char* helperFlag,
                     int (*helper)(int argc, char** argv));

} // namespace zyltest
