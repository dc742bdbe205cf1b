/*
 * Checks a module loaded into the test process from its host's side: the two entry points, the
 * file version and the separation of the heaps. The first test also loads the module through a
 * handle of its own, looks both entries up by name and calls them in order.
 */
#include <gtest/gtest.h>

#include "ZYLFileHandler.h"
#include "support/ModuleFixture.h"
#include "support/ModulePath.h"
#include "zyl/platform/FileSystem.h"
#include "zyl/platform/Module.h"

namespace {

using ZYL::Objects::HeapOperators;
using zyltest::ModulePath;

class PluginTest : public zyltest::ModuleFixture {};

TEST_F(PluginTest, TheModuleExportsBothEntriesUnderPlainNames) {
    zyl::platform::LoadedModule module;
    ASSERT_TRUE(module.Load(ModulePath().c_str())) << module.Error();
    using Entry = bool (*)();
    // The cast checks nothing: Entry must match the exported signature, since a call through
    // another function type is undefined.
    auto initialize = reinterpret_cast<Entry>(module.Symbol("ZYLInitialize"));
    auto shutdown = reinterpret_cast<Entry>(module.Symbol("ZYLShutdown"));
    ASSERT_NE(initialize, nullptr);
    ASSERT_NE(shutdown, nullptr);
    ASSERT_TRUE(initialize());
    EXPECT_EQ(Registered()->CurObjectCount(), 1);
    EXPECT_TRUE(shutdown());
}

TEST_F(PluginTest, TheModuleCarriesItsVersionAsFileAndProductVersion) {
#if !defined(_WIN32)
    GTEST_SKIP() << "version resources are a Windows matter; POSIX libraries carry none";
#endif
    int version[4] = {};
    ASSERT_TRUE(zyl::platform::LibraryFileVersion(ModulePath().c_str(), version));
    EXPECT_EQ(version[0], 8);
    EXPECT_EQ(version[1], 1);
    EXPECT_EQ(version[2], 401);
    EXPECT_EQ(version[3], 0);
}

TEST_F(PluginTest, TheModulesGlobalOperatorNewStaysInsideIt) {
    // The module is loaded into this process; had its global operator new replaced the
    // process's, this plain allocation would come from the host heap.
    auto live = HeapOperators::LiveCount();
    auto* plain = new int(7);
    // Compared before the delete, while a block from the host heap would still be counted.
    EXPECT_EQ(HeapOperators::LiveCount(), live);
    delete plain;
}

} // namespace
