#pragma once

#include <string>
#include <vector>

#include "zyl/platform/Process.h"

namespace zyltest {

// The first argument that starts this test program as a helper child of the cross-process
// tests instead of running the tests.
constexpr const char kTempHelperFlag[] = "--temp-helper";

// Runs a helper child. Its arguments, after the flag, may start with settings of its
// environment, each NAME=VALUE, or NAME= to remove the variable; then one of these:
//   worker TEMP_ROOT [derived]
//                           activates, makes files and sweeps in rounds (with a derived
//                           handler that passes every path on, given "derived"); 0 when no
//                           file of its own went missing, 1 when one did, 2 on wrong arguments
//   holder TEMP_ROOT READY  activates, makes and registers a temporary file and a file in a
//                           subdirectory, writes its activated directory and the two files'
//                           paths into READY, one a line, and waits to be killed
//   stress TEMP_ROOT REPORT STOP
//                           activates, makes, writes, registers and clears temporary files
//                           and sweeps in rounds until the file STOP exists (or a fixed
//                           number of rounds is done), writing its counts into REPORT after
//                           every round (see StressCounts); 0 when it ends by itself
//   storage KIND TEMP_ROOT REPORT
//                           with the temp root as $TMPDIR (KIND "tmpdir", POSIX) or as the
//                           application's ("app"): activates, makes a temporary file and
//                           sweeps, and writes into REPORT, one a line: the activated
//                           directory, the file, the number of messages of the activation
//                           and its last, the same of the sweep (empty lines for none); then
//                           on POSIX "UID MODE PATH" of the activated directory and of each
//                           directory above it, read while it stands
//   descriptors REPORT      writes the number and target of each descriptor it holds (Linux)
//   parent TEMP_ROOT READY STOP
//                           activates, makes a temporary file, starts a sleeper that outlives
//                           it, writes its activated directory into READY, waits to be killed
//   sleeper STOP            waits until the file STOP exists (or a bound passes)
int RunTempHelper(int argc, char** argv);

// Starts this test program as a helper child with the arguments after the flag. False when
// the program cannot be found or started.
bool StartHelper(zyl::platform::ChildProcess& child, std::vector<std::wstring> arguments);

// What one stress child did, as it writes it into its report: one line of five numbers.
struct StressCounts {
    long activations = 0;     // activated directories made
    long filesWritten = 0;    // temporary files made and written
    long sweeps = 0;          // ClearTempDirectory calls
    long lostDirectories = 0; // its live activated directory vanished under it
    long lostFiles = 0;       // a file of its live directory vanished or changed

    StressCounts& operator+=(const StressCounts& other);
};

// The counts in a report file; all 0 when there is none (a child killed before its first
// report).
StressCounts ReadStressReport(const std::wstring& report);

} // namespace zyltest
