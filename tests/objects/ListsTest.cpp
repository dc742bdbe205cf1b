/*
 * Checks the two growable lists, one holding strings by value and one holding pointers. The value
 * list copies what it is given, while the pointer list either owns its pointees or leaves them
 * alone, depending on the lifetime chosen at construction. Growth is the delicate moment in both:
 * if the larger block cannot be had, Add answers false and the old elements stay. The tests
 * therefore fill a list to its capacity, arm a failure and compare the contents afterwards.
 */
#include <gtest/gtest.h>

#include "ZYLObjects.h"
#include "support/HeapChecked.h"

namespace {

using ZYL::Objects::KString;
using ZYL::Objects::ListLifetime;
using ZYL::Objects::ListOfPStrings;
using ZYL::Objects::ListOfStrings;

class ListsTest : public zyltest::HeapChecked {};

TEST_F(ListsTest, StringListKeepsOrderRemovesByIndexAndCopiesElements) {
    ListOfStrings list;
    for (int i = 0; i < 20; ++i) // past the first growth
        ASSERT_TRUE(list.Add(KString(L"p") + i));
    EXPECT_EQ(list.mCount, 20);
    EXPECT_TRUE(list.Contains(KString(L"p7")));
    EXPECT_TRUE(list.RemoveAt(0));
    // One removal has left 19 elements at indices 0 to 18, so 19 is just past the end.
    EXPECT_FALSE(list.RemoveAt(19));
    EXPECT_FALSE(list.RemoveAt(-1));
    EXPECT_EQ(list.mData[0], L"p1");
    EXPECT_EQ(list.mData[18], L"p19");

    ListOfStrings copy(list);
    list.Clear();
    EXPECT_EQ(list.mCount, 0);
    EXPECT_EQ(copy.mCount, 19);
    EXPECT_EQ(copy.mData[5], L"p6");
    ListOfStrings& same = copy;
    copy = same; // self-assignment keeps the elements
    EXPECT_EQ(copy.mCount, 19);
}

TEST_F(ListsTest, AStringWhoseCopyCannotBeMadeIsNotAdded) {
    // The first allocation grows the list, the second is the copy's units.
    ListOfStrings list;
    KString path(L"C:/shaders/");
    ZYL::Objects::HeapOperators::FailAfter(1);
    EXPECT_FALSE(list.Add(path));
    ZYL::Objects::HeapOperators::FailAfter(-1);
    EXPECT_EQ(list.mCount, 0);
    // The same list is used again, which shows that the refused Add left it fit for another
    // attempt.
    ASSERT_TRUE(list.Add(path));
    EXPECT_EQ(list.mData[0], L"C:/shaders/");
}

TEST_F(ListsTest, AFailedGrowthKeepsEveryElement) {
    ListOfStrings strings;
    ListOfPStrings pointers;
    for (int i = 0; i < 8; ++i) { // the first capacity, full
        ASSERT_TRUE(strings.Add(KString(L"p") + i));
        ASSERT_TRUE(pointers.Add(new KString(KString(L"q") + i)));
    }
    // Allocated before the failure is armed, so that the failure meets the list's growth and not
    // this string.
    auto* ninth = new KString(L"q8");
    ZYL::Objects::HeapOperators::FailAfter(0);
    EXPECT_FALSE(strings.Add(KString()));
    ZYL::Objects::HeapOperators::FailAfter(0);
    EXPECT_FALSE(pointers.Add(ninth));
    ZYL::Objects::HeapOperators::FailAfter(-1);
    // A refused pointer stays with the caller even though the list owns its elements. This differs
    // from the factory's AddObject, which deletes what it refuses.
    delete ninth;
    ASSERT_EQ(strings.mCount, 8);
    ASSERT_EQ(pointers.mCount, 8);
    EXPECT_EQ(strings.mData[7], L"p7");
    EXPECT_EQ(*pointers.mData[7], L"q7");
    for (int i = 8; i < 40; ++i) // and it grows again, several times, elements kept
        ASSERT_TRUE(strings.Add(KString(L"p") + i));
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(strings.mData[i], KString(L"p") + i);
}

TEST_F(ListsTest, PointerListWithoutLifetimeLeavesThePointeesToTheirOwner) {
    auto* first = new KString(L"a");
    auto* second = new KString(L"b");
    {
        ListOfPStrings list(ListLifetime::NoLifetime);
        list.Add(first);
        list.Add(second);
        EXPECT_TRUE(list.Contains(KString(L"b")));
        EXPECT_FALSE(list.Contains(KString(L"c")));
        // Only unlinks the first string; the second moves down to index 0 and both remain the
        // test's to delete.
        list.RemoveAt(0);
        EXPECT_EQ(list.mData[0], second);
    }
    EXPECT_EQ(*first, L"a"); // still ours
    delete first;
    delete second;
}

TEST_F(ListsTest, OwningPointerListDeletesWhatLeavesIt) {
    // The default lifetime is the owning one: RemoveAt deletes the pointee at once, and the list's
    // destructor deletes the rest.
    ListOfPStrings list;
    list.Add(new KString(L"a"));
    list.Add(new KString(L"b"));
    list.RemoveAt(1);
    EXPECT_EQ(list.mCount, 1);
    // The fixture's leak check shows that the removed and the remaining strings are freed.
}

} // namespace
