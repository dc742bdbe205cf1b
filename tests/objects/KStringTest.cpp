/*
 * Covers the string class from joining and comparing to its behaviour when memory runs out. A
 * failed allocation does not throw; it leaves an empty string carrying a failure mark, which later
 * joins, assignments and swaps hand on until fresh text is assigned. The buffer can be edited in
 * place, so length and content follow the terminating zero. The last test ties both the object and
 * its units to the counted host heap.
 */
#include <gtest/gtest.h>

#include "ZYLObjects.h"
#include "support/HeapChecked.h"

namespace {

using ZYL::Objects::HeapOperators;
using ZYL::Objects::KString;

class KStringTest : public zyltest::HeapChecked {};

TEST_F(KStringTest, JoinsWithoutSeparatorAndWritesNumbersInDecimal) {
    KString root(L"C:/Temp/");
    // The sum runs from left to right, so 45 and then 6 are appended as digits, giving "456" and
    // not 51.
    EXPECT_EQ(root + L"\\zyl\\" + 45 + 6, L"C:/Temp/\\zyl\\456");
    EXPECT_EQ(KString(L"a") + KString(L"b"), L"ab");
    // The empty KString on the left is needed: a bare literal plus a number would be pointer
    // arithmetic.
    EXPECT_EQ(KString() + -12, L"-12");
    KString grown(L"x");
    grown += L"yz";
    grown += KString(L"!");
    EXPECT_EQ(grown, L"xyz!");
    EXPECT_EQ(grown.GetLen(), 4u);
}

TEST_F(KStringTest, ComparesByContent) {
    EXPECT_TRUE(KString(L"wip") == KString(L"wip"));
    EXPECT_TRUE(KString(L"wip") != KString(L"wi"));
    EXPECT_TRUE(KString() == L"");
    EXPECT_TRUE(KString() == nullptr);
    EXPECT_TRUE(KString(L"..") != L".");
}

TEST_F(KStringTest, LeftTakesAtMostTheLength) {
    KString path(L"C:/a/b/");
    EXPECT_EQ(path.Left(6), L"C:/a/b");
    EXPECT_EQ(path.Left(0), L"");
    EXPECT_EQ(path.Left(100), L"C:/a/b/");
}

TEST_F(KStringTest, EmptyStringsGiveTextAndBuffer) {
    KString empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_STREQ(empty.ToChars(), L"");
    ASSERT_NE(empty.Buffer(), nullptr);
    EXPECT_EQ(empty.Buffer()[0], L'\0');
    EXPECT_EQ(empty[0], L'\0');
}

TEST_F(KStringTest, BufferIsWrittenInPlaceAndAZeroEndsTheString) {
    KString path(L"C:\\a\\b\\file.exe");
    wchar_t* units = path.Buffer();
    for (wchar_t* p = units; *p; ++p)
        if (*p == L'\\')
            *p = L'/';
    // After the slashes are turned the text is "C:/a/b/file.exe", and unit 7 is the "f". The zero
    // there cuts it to seven units, which GetLen has to notice.
    units[7] = 0;
    EXPECT_EQ(path, L"C:/a/b/");
    EXPECT_EQ(path.GetLen(), 7u);
}

TEST_F(KStringTest, AssignmentAcceptsItsOwnUnits) {
    KString path(L"C:/a/b/c/");
    // The source points into the string's own units, so they must be copied before they are
    // released or overwritten. Skipping two units drops "C:".
    path = path.Buffer() + 2;
    EXPECT_EQ(path, L"/a/b/c/");
    path += path.ToChars();
    EXPECT_EQ(path, L"/a/b/c//a/b/c/");
}

TEST_F(KStringTest, FailedAllocationLeavesAMarkedEmptyStringThatPassesItOn) {
    KString base(L"C:/Temp/");
    HeapOperators::FailAfter(0);
    KString joined = base + L"zyl";
    EXPECT_TRUE(joined.Failed());
    EXPECT_TRUE(joined.IsEmpty());
    // The armed failure was used up by the first join, so this one fails only because the mark is
    // passed on.
    KString further = joined + L"/more";
    EXPECT_TRUE(further.Failed());
    KString reassigned;
    reassigned = further;
    EXPECT_TRUE(reassigned.Failed());
    reassigned = L"fresh";
    EXPECT_FALSE(reassigned.Failed());
    EXPECT_EQ(reassigned, L"fresh");
}

TEST_F(KStringTest, SwapExchangesContentsAndFailureMarks) {
    KString kept(L"C:/kept/");
    KString failed;
    HeapOperators::FailAfter(0);
    // The temporary is what fails to allocate; the assignment carries its mark into the named
    // string.
    failed = KString(L"never");
    HeapOperators::FailAfter(-1);
    ASSERT_TRUE(failed.Failed());
    KString empty;
    kept.Swap(failed);
    EXPECT_TRUE(kept.Failed());
    EXPECT_TRUE(kept.IsEmpty());
    EXPECT_FALSE(failed.Failed());
    EXPECT_EQ(failed, L"C:/kept/");
    failed.Swap(empty);
    EXPECT_EQ(empty, L"C:/kept/");
    EXPECT_TRUE(failed.IsEmpty());
}

TEST_F(KStringTest, LivesOnTheHostHeap) {
    auto before = HeapOperators::LiveCount();
    auto* text = new KString(L"on the heap");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(HeapOperators::LiveCount(), before + 2); // the object and its units
    delete text;
    EXPECT_EQ(HeapOperators::LiveCount(), before);
    HeapOperators::FailAfter(0);
    // The failure now hits the object's own block. The class's operator new returns null, so no
    // constructor runs and the expression itself is null.
    EXPECT_EQ(new KString(L"x"), nullptr);
}

} // namespace
