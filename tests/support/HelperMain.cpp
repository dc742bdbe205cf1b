/*
 * Runs the helper or the GoogleTest suite, as the first argument says.
 */
#include "support/HelperMain.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zyltest {

int RunTestsOrHelper(int argc, char** argv, const char* helperFlag,
                     int (*helper)(int argc, char** argv)) {
    // The helper gets neither program name nor flag: an argc of 5 becomes 3.
    if (argc >= 2 && std::strcmp(argv[1], helperFlag) == 0)
        return helper(argc - 2, argv + 2);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

} // namespace zyltest
