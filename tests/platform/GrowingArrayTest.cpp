#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/GrowingArray.h"
#include "common/RuntimeHeap.h"
#include "support/Faults.h"

namespace {

using zyl::platform::FreeState;
using zyl::platform::GrowingArray;
using zyl::platform::MakeState;
using zyl::platform::MakeStateWithTail;

struct Item {
    std::uint32_t number;
    char letter;
};

// Whether items 0..count-1 are the ones that Fill wrote.
template <typename Array> bool HoldsFilled(const Array& items, std::size_t count) {
    if (items.Size() != count)
        return false;
    for (std::size_t i = 0; i < count; ++i)
        if (items[i].number != i || items[i].letter != static_cast<char>('a' + i % 26))
            return false;
    return true;
}

template <typename Array> bool Fill(Array& items, std::size_t count) {
    for (std::size_t i = items.Size(); i < count; ++i)
        if (!items.Append(Item{static_cast<std::uint32_t>(i), static_cast<char>('a' + i % 26)}))
            return false;
    return true;
}

TEST(GrowingArrayTest, GrowsAndKeepsEveryItemInOrder) {
    // Counts around the first room and the doublings after it.
    for (std::size_t count : {0u, 1u, 3u, 4u, 5u, 8u, 9u, 1000u, 100000u}) {
        GrowingArray<Item, 4> items;
        ASSERT_TRUE(Fill(items, count)) << count;
        EXPECT_TRUE(HoldsFilled(items, count)) << count;
        EXPECT_GE(items.Room(), count) << count;
        // Geometric: the room never exceeds twice what was needed, past the first room.
        EXPECT_LE(items.Room(), count <= 4 ? 4 : 2 * count) << count;
    }
}

TEST(GrowingArrayTest, AppendsRunsAndResizes) {
    GrowingArray<char> text;
    ASSERT_TRUE(text.Append("abc", 3));
    ASSERT_TRUE(text.Append("", 0));
    ASSERT_TRUE(text.Append(std::string(500, 'x').c_str(), 500));
    ASSERT_EQ(text.Size(), 503u);
    EXPECT_EQ(std::string(text.Data(), 3), "abc");
    EXPECT_EQ(std::string(text.Data() + 3, 500), std::string(500, 'x'));
    ASSERT_TRUE(text.Resize(505));
    EXPECT_EQ(text[503], 0);
    EXPECT_EQ(text[504], 0);
    ASSERT_TRUE(text.Resize(2));
    EXPECT_EQ(std::string(text.Data(), text.Size()), "ab");
    text.RemoveLast();
    EXPECT_EQ(text.Size(), 1u);
    std::size_t room = text.Room();
    text.Clear();
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(text.Room(), room);
    text.Release();
    EXPECT_EQ(text.Room(), 0u);
    EXPECT_EQ(text.Data(), nullptr);
    ASSERT_TRUE(text.Append('z'));
    EXPECT_EQ(text[0], 'z');
}

// A size whose bytes do not fit in a size_t fails before any allocation: the array is as
// it was, and it goes on growing after.
TEST(GrowingArrayTest, ASizeBeyondMemoryFailsAndLeavesTheItems) {
    GrowingArray<Item, 4> items;
    ASSERT_TRUE(Fill(items, 100));
    const Item* before = items.Data();
    std::size_t room = items.Room();
    const std::size_t most = static_cast<std::size_t>(-1);
    for (std::size_t count : {most, most / sizeof(Item) + 1, most / 2 + 1}) {
        EXPECT_FALSE(items.Reserve(count)) << count;
        EXPECT_FALSE(items.Resize(count)) << count;
        EXPECT_EQ(items.Data(), before);
        EXPECT_EQ(items.Room(), room);
        EXPECT_TRUE(HoldsFilled(items, 100));
    }
    EXPECT_FALSE(items.Append(items.Data(), most));
    EXPECT_TRUE(HoldsFilled(items, 100));
    ASSERT_TRUE(Fill(items, 1000));
    EXPECT_TRUE(HoldsFilled(items, 1000));
}

// In a copy whose address space may grow by 64 MiB, the array grows until the system
// refuses memory: the append that fails says so, and every item before it is whole.
int GrowUntilRefused(void*) {
    GrowingArray<Item> items;
    const std::size_t beyond = (std::size_t{1} << 30) / sizeof(Item); // 1 GiB of items
    std::size_t count = 0;
    while (count < beyond && items.Append(Item{static_cast<std::uint32_t>(count),
                                               static_cast<char>('a' + count % 26)}))
        ++count;
    if (count == beyond)
        return 1; // the limit never bound
    if (count == 0 || !HoldsFilled(items, count))
        return 2;
    if (items.Reserve(count * 2) || !HoldsFilled(items, count))
        return 3;
    return 0;
}

TEST(GrowingArrayTest, AGrowthThatFindsNoMemoryLeavesTheItemsWhole) {
    std::string why;
    int code = zyltest::RunForkedWithMemoryLimit(64u << 20, GrowUntilRefused, nullptr, &why);
    if (code < 0)
        GTEST_SKIP() << "cannot limit the memory of a copy of this process: " << why;
    EXPECT_EQ(code, 0) << "1: the limit never bound; 2: items lost on a failed append; "
                          "3: a failed reserve changed the items";
}

struct Counted {
    int value = 0;
    int* ends = nullptr;
    ~Counted() {
        if (ends)
            ++*ends;
    }
};

TEST(RuntimeHeapTest, StateIsMadeFromItsArgumentsAndEndedOnce) {
    int ends = 0;
    Counted* state = MakeState<Counted>(7, &ends);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->value, 7);
    FreeState(state);
    EXPECT_EQ(state, nullptr);
    EXPECT_EQ(ends, 1);
    FreeState(state); // null: nothing to end
    EXPECT_EQ(ends, 1);
}

struct Tailed {
    std::size_t length = 0;
    char text[1] = {}; // the bytes run on past the end
};

TEST(RuntimeHeapTest, AStateWithATailHoldsItsBytes) {
    const std::string text(300, 'q');
    Tailed* state = MakeStateWithTail<Tailed>(text.size(), text.size());
    ASSERT_NE(state, nullptr);
    std::memcpy(state->text, text.c_str(), text.size() + 1);
    EXPECT_EQ(std::string(state->text, state->length), text);
    FreeState(state);
    EXPECT_EQ(MakeStateWithTail<Tailed>(static_cast<std::size_t>(-1)), nullptr);
}

} // namespace
