// A copy onto an existing target gives the old file's release to a thread of its own: every
// descriptor is closed all the same, and a fork in the middle of it leaves both processes
// copying.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "filehandler/CopyFixture.h"
#include "support/Sanitizers.h"
#include "support/posix/ForkedChild.h"
#include "zyl/platform/FileSystem.h"
#include "zyl/platform/ProcessLimits.h"

namespace zyltest {
namespace {

// More than the closing thread lets wait at a time, so that some are closed by the caller.
constexpr int kTargets = 100;

// Whether the process comes back to holding handles open, as the closing thread closes
// what it was given; it looks again every few milliseconds, so seconds are ample.
bool HandlesComeBackTo(int handles) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (zyl::platform::OpenHandleCount() != handles) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class CopyReleaseTest : public CopyTest {
protected:
    // kTargets sources and existing targets under directory, and a sentinel beside them.
    void MakeTargets(const std::wstring& directory) {
        for (int i = 0; i < kTargets; ++i) {
            WriteFile(directory + L"/source" + std::to_wstring(i), "new " + std::to_string(i));
            WriteFile(directory + L"/target" + std::to_wstring(i), "old");
        }
        WriteFile(directory + L"/sentinel", "whole");
    }
    std::wstring Source(const std::wstring& directory, int i) const {
        return At(directory + L"/source" + std::to_wstring(i));
    }
    std::wstring Target(const std::wstring& directory, int i) const {
        return At(directory + L"/target" + std::to_wstring(i));
    }
    // Whether every target holds its source's content and the sentinel is whole.
    bool AllCopied(const std::wstring& directory) const {
        for (int i = 0; i < kTargets; ++i)
            if (ReadFile(directory + L"/target" + std::to_wstring(i)) != "new " + std::to_string(i))
                return false;
        return ReadFile(directory + L"/sentinel") == "whole";
    }
};

TEST_F(CopyReleaseTest, EveryReplacedTargetsDescriptorIsClosed) {
    MakeTargets(L"dir");
    int handles = zyl::platform::OpenHandleCount();
    for (int i = 0; i < kTargets; ++i)
        ASSERT_TRUE(Copy(L"dir/source" + std::to_wstring(i), L"dir/target" + std::to_wstring(i)));
    EXPECT_TRUE(AllCopied(L"dir"));
    EXPECT_EQ(Left(L"dir").size(), 2u * kTargets + 1) << "nothing stays beside the targets";
    if (handles < 0)
        GTEST_SKIP() << "the system keeps no count of open handles (wine)";
    EXPECT_TRUE(HandlesComeBackTo(handles))
        << zyl::platform::OpenHandleCount() << " open, " << handles << " before the copies";
}

// The closing thread is not in a forked child, but its list and lock are: forks taken while
// another thread copies, in bounded rounds, give children that copy and release as well.
TEST_F(CopyReleaseTest, ChildrenForkedWhileAnotherThreadCopiesCopyAsWell) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no fork";
#else
    // ThreadSanitizer ends a forked child that starts a thread, and AddressSanitizer's
    // allocator stays locked in a child forked while another thread allocates, so that the
    // child's first new thread waits for good.
    if (kThreadSanitizer || kAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's runtime cannot start a thread in a child forked while "
                        "other threads run";
    constexpr int kForks = 20;
    MakeTargets(L"parent");
    for (int fork = 0; fork < kForks; ++fork)
        MakeTargets(L"child" + std::to_wstring(fork));
    std::atomic<bool> stop{false};
    std::atomic<int> failed{0};
    std::thread copier([&] {
        // The platform's copy itself: the host heap is no part of what a fork must survive.
        for (int round = 0; !stop.load(); round = (round + 1) % kTargets)
            if (!zyl::platform::CopyOneFile(Source(L"parent", round).c_str(),
                                            Target(L"parent", round).c_str()))
                failed.fetch_add(1);
    });
    for (int fork = 0; fork < kForks; ++fork) {
        std::wstring directory = L"child" + std::to_wstring(fork);
        std::string why;
        int answer =
            RunForkedChild([] { return true; },
                           [&] {
                               int handles = zyl::platform::OpenHandleCount();
                               for (int i = 0; i < kTargets; ++i)
                                   if (!zyl::platform::CopyOneFile(Source(directory, i).c_str(),
                                                                   Target(directory, i).c_str()))
                                       return 1;
                               return HandlesComeBackTo(handles) ? 0 : 2;
                           },
                           "", &why);
        EXPECT_EQ(answer, 0) << "fork " << fork << ": " << why;
        EXPECT_TRUE(AllCopied(directory)) << "fork " << fork;
    }
    stop.store(true);
    copier.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_TRUE(AllCopied(L"parent"));
#endif
}

} // namespace
} // namespace zyltest
