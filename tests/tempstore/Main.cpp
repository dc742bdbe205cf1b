// The test program's own main: the cross-process tests start it again as their children.
#include "support/HelperMain.h"
#include "tempstore/TempHelper.h"

int main(int argc, char** argv) {
    return zyltest::RunTestsOrHelper(argc, argv, zyltest::kTempHelperFlag, zyltest::RunTempHelper);
}
