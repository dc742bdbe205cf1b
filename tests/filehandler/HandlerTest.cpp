/*
 * Checks how handlers behave as objects rather than how they search: counting of live instances,
 * cloning, deletion through each interface, copying of paths and lists, and which handler
 * Sys::FileHandler returns. The counting tests compare against a value read at their start, so
 * they do not depend on how many handlers already exist.
 */
#include <gtest/gtest.h>

#include "ZYLFileHandler.h"
#include "support/ModuleFixture.h"

namespace {

using ZYL::Devices::IFileHandler;
using ZYL::Devices::Sys;
using ZYL::Devices::ZYLFileHandler;
using ZYL::Objects::IClone;
using ZYL::Objects::KString;

class HandlerTest : public zyltest::ModuleFixture {};

TEST_F(HandlerTest, CloneIsTheObjectItselfAndLeavesTheCount) {
    auto* handler = new ZYLFileHandler;
    ASSERT_NE(handler, nullptr);
    int count = handler->CurObjectCount();
    IClone* clone = handler->Clone();
    EXPECT_EQ(clone, static_cast<IClone*>(handler));
    EXPECT_EQ(handler->CurObjectCount(), count);
    // One Delete is enough, because the clone is the same object; releasing both pointers would
    // destroy it twice.
    handler->Delete();
}

TEST_F(HandlerTest, LiveCountFollowsConstructionCopyAssignmentAndDestruction) {
    int start = LiveHandlers();
    {
        ZYLFileHandler first;
        EXPECT_EQ(first.CurObjectCount(), start + 1);
        {
            ZYLFileHandler second;
            EXPECT_EQ(first.CurObjectCount(), start + 2); // the count is class-wide
            // The copy is what is counted.
            // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
            ZYLFileHandler copy(first);
            EXPECT_EQ(second.CurObjectCount(), start + 3);
            // Assignment replaces the contents of an object that is already counted, so the total
            // stays at start + 3.
            second = first;
            EXPECT_EQ(second.CurObjectCount(), start + 3);
        }
        EXPECT_EQ(first.CurObjectCount(), start + 1);
    }
    EXPECT_EQ(LiveHandlers(), start);
}

TEST_F(HandlerTest, DeletingThroughEitherViewDestroysAndFreesTheWholeObject) {
    int start = LiveHandlers();
    IClone* asClone = new ZYLFileHandler;
    // This needs a virtual destructor in IClone. The count returns to its start only if both this
    // delete and the Delete call below run the handler's destructor.
    delete asClone;
    IFileHandler* asHandler = new ZYLFileHandler;
    asHandler->Delete();
    EXPECT_EQ(LiveHandlers(), start); // the fixture checks that the memory came back
}

TEST_F(HandlerTest, CopiesTakeThePathsAndTheListsEntryByEntry) {
    ZYLFileHandler source;
    source.FragmentLibraryPath(KString(L"D:/fragments"));
    source.AddShaderPath(KString(L"D:/shaders"));
    source.AddShaderIncludePath(KString(L"D:/include/"));
    source.AddImagePath(KString(L"D:/images"));

    ZYLFileHandler copy(source);
    EXPECT_EQ(copy.FragmentLibraryPath(), L"D:/fragments");
    ASSERT_EQ(copy.ShaderPathCount(), 1);
    // The list stored "D:/shaders" with a final separator added, and the copy carries that stored
    // form. "D:/include/", which already had one, does not gain a second.
    EXPECT_EQ(copy.ShaderPath(0), L"D:/shaders/");
    // Different addresses show that the copy holds its own entry, so it does not depend on the
    // source's list.
    EXPECT_NE(&copy.ShaderPath(0), &source.ShaderPath(0));
    EXPECT_EQ(copy.ShaderIncludePath(0), L"D:/include/");
    EXPECT_EQ(copy.ImagePath(0), L"D:/images/");

    ZYLFileHandler target;
    // With this entry already present, a count of 1 after the assignment proves that the old list
    // was replaced; appending would give 2.
    target.AddShaderPath(KString(L"E:/old"));
    target = source;
    ASSERT_EQ(target.ShaderPathCount(), 1);
    EXPECT_EQ(target.ShaderPath(0), L"D:/shaders/");
    EXPECT_EQ(target.ImagePathCount(), 1);
    ZYLFileHandler& same = target;
    // An assignment that cleared its own lists before copying would leave 0 entries here.
    target = same; // self-assignment keeps the lists
    EXPECT_EQ(target.ShaderPathCount(), 1);
}

TEST_F(HandlerTest, ANewHandlerIsEmpty) {
    ZYLFileHandler handler;
    EXPECT_EQ(handler.ShaderPathCount(), 0);
    EXPECT_EQ(handler.ShaderIncludePathCount(), 0);
    EXPECT_EQ(handler.ImagePathCount(), 0);
    EXPECT_TRUE(handler.FragmentLibraryPath().IsEmpty());
}

TEST_F(HandlerTest, FragmentLibraryPathIsKeptExactlyAsSet) {
    ZYLFileHandler handler;
    // Unlike an entry of the path lists, this path gains no final separator.
    handler.FragmentLibraryPath(KString(L"C:\\lib\\fragments"));
    EXPECT_EQ(handler.FragmentLibraryPath(), L"C:\\lib\\fragments");
    handler.FragmentLibraryPath(KString());
    EXPECT_TRUE(handler.FragmentLibraryPath().IsEmpty());
}

TEST_F(HandlerTest, InstalledHandlerComesBeforeTheRegisteredOne) {
    ASSERT_TRUE(ZYLInitialize());
    IFileHandler* registered = Registered();
    EXPECT_EQ(Sys::FileHandler(), registered);
    ZYLFileHandler installed;
    Sys::InstallFileHandler(&installed);
    EXPECT_EQ(Sys::FileHandler(), &installed);
    // Null removes the installed handler, and the lookup falls back to the registered one. This
    // must happen before the local object goes out of scope, because Sys hands out its address.
    Sys::InstallFileHandler(nullptr);
    EXPECT_EQ(Sys::FileHandler(), registered);
}

} // namespace
