#pragma once

#include <gtest/gtest.h>

#include <string>

#include "zyl/platform/FileSystem.h"
#include "zyl/platform/Module.h"

namespace zyltest {

// The module's file as the build writes it, next to the test program.
inline std::wstring ModulePath() {
    zyl::platform::WideText exe;
    EXPECT_TRUE(zyl::platform::ExecutablePath(exe));
    std::wstring path = exe.Text();
    path.erase(path.find_last_of(L"/\\") + 1);
    return path + zyl::platform::ModuleFileName(L"ZYLFileHandler");
}

} // namespace zyltest
