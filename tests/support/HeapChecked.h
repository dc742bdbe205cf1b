#pragma once

#include <gtest/gtest.h>

#include "ZYLObjects.h"

namespace zyltest {

// Base of every fixture: a test fails when it leaves a host-heap block behind, and no
// allocation failure set up by a test outlives it. The count is taken before the derived
// fixture's members are built and compared after they are gone, so a member that holds
// host-heap memory is no leak.
class HeapChecked : public ::testing::Test {
protected:
    HeapChecked() : mLiveAtStart(ZYL::Objects::HeapOperators::LiveCount()) {}
    ~HeapChecked() override {
        ZYL::Objects::HeapOperators::FailAfter(-1);
        EXPECT_EQ(ZYL::Objects::HeapOperators::LiveCount(), mLiveAtStart)
            << "host-heap blocks leaked by this test";
    }
    void TearDown() override { ZYL::Objects::HeapOperators::FailAfter(-1); }

private:
    std::int64_t mLiveAtStart;
};

} // namespace zyltest
