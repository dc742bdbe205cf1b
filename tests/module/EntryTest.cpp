/*
 * Drives the module's two entry functions, ZYLInitialize and ZYLShutdown, and checks what each
 * leaves behind in the object factory, the live handler count, the intern table and the error
 * count. These outlast a single call, so several tests take a reading first and compare the
 * difference. The cases run from plain start and stop through repeated calls to refusals: a host
 * version conflict, a name already taken and a heap that gives no memory.
 */
#include <gtest/gtest.h>

#include "ZYLFileHandler.h"
#include "support/ModuleFixture.h"

namespace {

using ZYL::Devices::Sys;
using ZYL::Objects::DLLVersionCheck;
using ZYL::Objects::ObjModel;
using ZYL::Objects::Toolkit;

class EntryTest : public zyltest::ModuleFixture {};

TEST_F(EntryTest, TheVersionCheckWasBuiltAtLoadWithTheModulesVersion) {
    int major = 0, minor = 0, build = 0, revision = 0;
    DLLVersionCheck::LastVersion(major, minor, build, revision);
    EXPECT_GE(DLLVersionCheck::Count(), 1);
    EXPECT_EQ(major, 8);
    EXPECT_EQ(minor, 1);
    EXPECT_EQ(build, 401);
    EXPECT_EQ(revision, 0);
}

TEST_F(EntryTest, RepeatedInitialisationRegistersOneHandler) {
    ASSERT_TRUE(ZYLInitialize());
    ZYL::Devices::IFileHandler* handler = Registered();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->CurObjectCount(), 1);
    EXPECT_TRUE(ZYLInitialize());
    // The same pointer, with the count still at 1, shows that the second call kept the first
    // handler instead of replacing it.
    EXPECT_EQ(Registered(), handler);
    EXPECT_EQ(LiveHandlers(), 1);
    EXPECT_EQ(Sys::FileHandler(), handler);
}

TEST_F(EntryTest, ShutdownDestroysTheHandlerAndALaterInitialisationMakesANewOne) {
    ASSERT_TRUE(ZYLInitialize());
    EXPECT_TRUE(ZYLShutdown());
    EXPECT_EQ(LiveHandlers(), 0);
    EXPECT_FALSE(ObjModel::Factory()->Contains(zyltest::FileHandlerName()));
    ASSERT_TRUE(ZYLInitialize());
    EXPECT_EQ(Registered()->CurObjectCount(), 1);
}

TEST_F(EntryTest, VersionConflictReportsOnceAndTouchesNothing) {
    Toolkit::SetHostVersion(9, 0, 0, 0);
    int errors = ObjModel::ErrorCount();
    int interned = ObjModel::InternCount();
    EXPECT_FALSE(ZYLInitialize());
    EXPECT_EQ(ObjModel::ErrorCount(), errors + 1);
    EXPECT_STREQ(ObjModel::LastError(), L"Dll version conflict!");
    EXPECT_EQ(ObjModel::InternCount(), interned);
    EXPECT_FALSE(ObjModel::Factory()->Contains(zyltest::FileHandlerName()));
    EXPECT_EQ(LiveHandlers(), 0);
    EXPECT_FALSE(ZYLShutdown()); // may still be called; nothing stands under the name
}

TEST_F(EntryTest, ShutdownWithoutInitialisationAnswersWhatTheFactoryAnswers) {
    EXPECT_FALSE(ZYLShutdown());
}

TEST_F(EntryTest, AForeignObjectUnderTheNameIsKeptAndShutdownRemovesIt) {
    bool destroyed = false;
    ObjModel::Factory()->AddObject(zyltest::FileHandlerName(),
                                   new zyltest::ForeignObject(&destroyed));
    // An object already under the name counts as success, though no handler of the module is
    // built.
    EXPECT_TRUE(ZYLInitialize());
    EXPECT_EQ(LiveHandlers(), 0);
    EXPECT_TRUE(ZYLShutdown());
    EXPECT_TRUE(destroyed);
}

TEST_F(EntryTest, RefusedRegistrationGivesFalseAndLeaksNothing) {
    // The host heap cannot supply the handler: nothing is registered and nothing leaks.
    ZYL::Objects::HeapOperators::FailAfter(0);
    EXPECT_FALSE(ZYLInitialize());
    ZYL::Objects::HeapOperators::FailAfter(-1);
    EXPECT_FALSE(ObjModel::Factory()->Contains(zyltest::FileHandlerName()));
    EXPECT_EQ(LiveHandlers(), 0);
}

TEST_F(EntryTest, TheNameIsInternedAtMostOnceHoweverOftenTheEntriesRun) {
    int interned = ObjModel::InternCount();
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(ZYLInitialize());
        ASSERT_TRUE(ZYLShutdown());
    }
    // The growth is 0 if the name was interned before this test and 1 if not; interning anew each
    // round would give 5.
    EXPECT_LE(ObjModel::InternCount() - interned, 1);
}

} // namespace
