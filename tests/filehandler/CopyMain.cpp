// The copy test program's own main: the kill and account tests start it again as their
// children.
#include "filehandler/CopyHelper.h"
#include "support/HelperMain.h"

int main(int argc, char** argv) {
    return zyltest::RunTestsOrHelper(argc, argv, zyltest::kCopyHelperFlag, zyltest::RunCopyHelper);
}
