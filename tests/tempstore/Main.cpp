// The test program's own main: the cross-process tests start it again as their children.
#include <gtest/gtest.h>

#include <cstring>

#include "tempstore/TempHelper.h"

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], zyltest::kTempHelperFlag) == 0)
        return zyltest::RunTempHelper(argc - 2, argv + 2);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
