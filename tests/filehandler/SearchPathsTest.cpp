/*
 * Checks how a ZYLFileHandler stores its search paths in three lists: shader, shader include and
 * image. Paths go in through the Add calls, which complete them with a final separator, and are
 * read back by index, so the expected texts carry that separator even where the given ones do not.
 */
#include <gtest/gtest.h>

#include "ZYLFileHandler.h"
#include "support/ModuleFixture.h"

namespace {

using ZYL::Devices::ZYLFileHandler;
using ZYL::Objects::KString;

class SearchPathsTest : public zyltest::ModuleFixture {
protected:
    ZYLFileHandler handler;
};

struct AddCase {
    const wchar_t* given;
    const wchar_t* stored;
};

TEST_F(SearchPathsTest, AFinalSeparatorIsAddedOnlyWhenThereIsNone) {
    // Either slash counts as a final separator, but the one that gets added is "/": "C:\shaders"
    // is stored as "C:\shaders/", and the empty path becomes "/".
    const AddCase cases[] = {
        {L"C:/shaders", L"C:/shaders/"},      {L"C:/shaders/", L"C:/shaders/"},
        {L"C:\\shaders\\", L"C:\\shaders\\"}, {L"C:\\shaders", L"C:\\shaders/"},
        {L"relative/dir", L"relative/dir/"},  {L"", L"/"},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "path \"" << c.given << "\"");
        // A new handler for each case keeps index 0 the path just added.
        ZYLFileHandler fresh;
        fresh.AddShaderPath(KString(c.given));
        fresh.AddShaderIncludePath(KString(c.given));
        fresh.AddImagePath(KString(c.given));
        EXPECT_EQ(fresh.ShaderPath(0), c.stored);
        EXPECT_EQ(fresh.ShaderIncludePath(0), c.stored);
        EXPECT_EQ(fresh.ImagePath(0), c.stored);
    }
}

TEST_F(SearchPathsTest, DuplicatesStandTwiceInTheOrderOfAddition) {
    handler.AddShaderPath(KString(L"A"));
    handler.AddShaderPath(KString(L"B/"));
    handler.AddShaderPath(KString(L"A"));
    ASSERT_EQ(handler.ShaderPathCount(), 3);
    EXPECT_EQ(handler.ShaderPath(0), L"A/");
    EXPECT_EQ(handler.ShaderPath(1), L"B/");
    EXPECT_EQ(handler.ShaderPath(2), L"A/");
}

TEST_F(SearchPathsTest, TheThreeListsAreIndependent) {
    handler.AddShaderPath(KString(L"s1"));
    handler.AddShaderPath(KString(L"s2"));
    handler.AddImagePath(KString(L"i1"));
    EXPECT_EQ(handler.ShaderPathCount(), 2);
    EXPECT_EQ(handler.ShaderIncludePathCount(), 0);
    EXPECT_EQ(handler.ImagePathCount(), 1);
    handler.RemoveShaderPath(0);
    EXPECT_EQ(handler.ShaderPathCount(), 1);
    // Removing index 0 moves the later path down: "s2/" stood at 1 and is now read at 0.
    EXPECT_EQ(handler.ShaderPath(0), L"s2/");
    EXPECT_EQ(handler.ImagePathCount(), 1);
}

TEST_F(SearchPathsTest, IndexesOutsideTheListReadEmptyAndRemoveNothing) {
    handler.AddImagePath(KString(L"only"));
    // With one path stored, 1 is the first index past the end.
    EXPECT_TRUE(handler.ImagePath(1).IsEmpty());
    EXPECT_TRUE(handler.ImagePath(-1).IsEmpty());
    EXPECT_TRUE(handler.ShaderPath(0).IsEmpty());
    handler.RemoveImagePath(5);
    handler.RemoveImagePath(-1);
    EXPECT_EQ(handler.ImagePathCount(), 1);
}

} // namespace
