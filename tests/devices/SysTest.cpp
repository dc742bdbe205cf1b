/*
 * Checks the process-wide state behind Sys, the file handler and the application temp directory,
 * as a caller sees it. Each test can count on an empty start because TearDown clears what the one
 * before it set.
 */
#include <gtest/gtest.h>

#include "ZYLDevices.h"
#include "support/HeapChecked.h"
#include "support/Objects.h"

namespace {

using ZYL::Devices::Sys;
using ZYL::Objects::KString;
using ZYL::Objects::ObjModel;

class SysTest : public zyltest::HeapChecked {
protected:
    void TearDown() override {
        // Cleared before the base class's TearDown, so that nothing a test stored is still held
        // when that runs.
        ObjModel::Factory()->RemoveObject(zyltest::FileHandlerName());
        Sys::InstallFileHandler(nullptr);
        Sys::SetApplicationTempDirectory(KString());
        HeapChecked::TearDown();
    }
};

TEST_F(SysTest, NoFileHandlerWhenNoneIsInstalledOrRegistered) {
    EXPECT_EQ(Sys::FileHandler(), nullptr);
}

TEST_F(SysTest, AForeignObjectUnderTheNameIsNoFileHandler) {
    bool destroyed = false;
    ObjModel::Factory()->AddObject(zyltest::FileHandlerName(),
                                   new zyltest::ForeignObject(&destroyed));
    EXPECT_EQ(Sys::FileHandler(), nullptr);
    EXPECT_FALSE(destroyed); // looked at, not cloned or taken
    // Removed here and not left to TearDown: the object writes through a pointer to the local
    // flag, which ends with the test body.
    ObjModel::Factory()->RemoveObject(zyltest::FileHandlerName());
    EXPECT_TRUE(destroyed);
}

TEST_F(SysTest, ApplicationTempDirectoryIsANewCopyEachTime) {
    KString* none = Sys::ApplicationTempDirectory();
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->IsEmpty());
    delete none;

    Sys::SetApplicationTempDirectory(KString(L"D:\\temp\\app\\"));
    KString* first = Sys::ApplicationTempDirectory();
    KString* second = Sys::ApplicationTempDirectory();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Both copies are alive here, so differing addresses prove two objects, each deleted once by
    // the caller.
    EXPECT_NE(first, second);
    EXPECT_EQ(*first, L"D:\\temp\\app\\");
    delete first;
    delete second;
}

} // namespace
