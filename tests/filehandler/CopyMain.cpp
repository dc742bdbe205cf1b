// The copy test program's own main: the kill and account tests start it again as their
// children.
#include <gtest/gtest.h>

#include <cstring>

#include "filehandler/CopyHelper.h"

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], zyltest::kCopyHelperFlag) == 0)
        return zyltest::RunCopyHelper(argc - 2, argv + 2);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
