/*
 * Pins down the counting and failure injection of the host heap, on which the other tests build
 * their leak and out-of-memory checks. FailAfter arms one failure, the allocation functions report
 * it as null, and LiveCount and AllocationCount show what each call did. Single blocks, arrays,
 * resizing and the allocator form of new all go through the same counters.
 */
#include <gtest/gtest.h>

#include "ZYLObjects.h"
#include "support/HeapChecked.h"

namespace {

using ZYL::Objects::HeapOperators;

class HeapTest : public zyltest::HeapChecked {};

TEST_F(HeapTest, FailAfterFailsExactlyTheAllocationAfterTheNextN) {
    HeapOperators::FailAfter(2);
    void* first = HeapOperators::operator new(8);
    void* second = HeapOperators::operator new(8);
    // With FailAfter(2) two allocations pass and this third one gives null. The failure is then
    // used up, so the fourth succeeds without any disarming.
    void* third = HeapOperators::operator new(8);
    void* fourth = HeapOperators::operator new(8);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(third, nullptr);
    EXPECT_NE(fourth, nullptr);
    for (void* block : {first, second, fourth})
        HeapOperators::operator delete(block);
}

TEST_F(HeapTest, NegativeFailAfterNeverFailsAndCountsFollowEachBlock) {
    HeapOperators::FailAfter(0);
    // A negative count cancels the failure armed just before, so the array allocation below goes
    // through.
    HeapOperators::FailAfter(-1);
    auto live = HeapOperators::LiveCount();
    auto made = HeapOperators::AllocationCount();
    void* block = HeapOperators::operator new[](16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(HeapOperators::LiveCount(), live + 1);
    EXPECT_EQ(HeapOperators::AllocationCount(), made + 1);
    HeapOperators::operator delete[](block);
    EXPECT_EQ(HeapOperators::LiveCount(), live);
}

TEST_F(HeapTest, ResizeKeepsTheBytesAndAFailedResizeKeepsTheBlock) {
    auto live = HeapOperators::LiveCount();
    // Resizing null acts as a first allocation and adds one live block.
    auto* bytes = static_cast<unsigned char*>(HeapOperators::Resize(nullptr, 16));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<unsigned char>(i);
    EXPECT_EQ(HeapOperators::LiveCount(), live + 1);

    HeapOperators::FailAfter(0);
    // The result is deliberately not stored in bytes: on failure the old block remains valid, and
    // overwriting the pointer would lose it.
    EXPECT_EQ(HeapOperators::Resize(bytes, 1 << 20), nullptr);
    EXPECT_EQ(bytes[15], 15); // untouched, and still ours to free

    auto made = HeapOperators::AllocationCount();
    bytes = static_cast<unsigned char*>(HeapOperators::Resize(bytes, 1 << 20));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(HeapOperators::AllocationCount(), made + 1);
    EXPECT_EQ(HeapOperators::LiveCount(), live + 1); // one block, moved or not
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(bytes[i], i);
    HeapOperators::operator delete(bytes);
    EXPECT_EQ(HeapOperators::LiveCount(), live);
}

TEST_F(HeapTest, AllocatorFormAndZYLDeleteUseTheHostHeap) {
    auto live = HeapOperators::LiveCount();
    void* block = ::operator new(32, ZYL::Objects::ObjModel::mDefaultAllocator);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(HeapOperators::LiveCount(), live + 1);
    ZYLDelete(block);
    EXPECT_EQ(HeapOperators::LiveCount(), live);
}

} // namespace
