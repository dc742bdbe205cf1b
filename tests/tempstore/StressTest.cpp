// Sixteen processes share one temp root and work on it at once while some of them are
// killed and started again: no live directory and no file in one is ever lost, and once the
// grace period has passed, one sweep leaves no abandoned directory behind.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "tempstore/TempHelper.h"
#include "tempstore/TempStoreFixture.h"
#include "zyl/platform/Process.h"

namespace zyltest {
namespace {

namespace fs = std::filesystem;
using ZYL::Devices::Sys;
using ZYL::Devices::ZYLFileHandler;
using zyl::platform::ChildProcess;

constexpr int kProcesses = 16;
// The run ends after this many kills or when the time is up, whichever comes first.
constexpr int kKills = 150;
constexpr auto kRunTime = std::chrono::seconds(50);
constexpr auto kBetweenKills = std::chrono::milliseconds(300);
constexpr int kChildMilliseconds = 60 * 1000; // for a child to see the stop file and end

using StressTest = TempStoreTest;

// Disabled in the suite for its length; scripts/test runs it on every platform and prints its
// figures (--gtest_also_run_disabled_tests --gtest_filter=StressTest.*).
TEST_F(StressTest, DISABLED_SixteenProcessesKilledAndRestartedLoseNothingAndLeaveNothing) {
    std::unique_ptr<ChildProcess> children[kProcesses];
    int started[kProcesses] = {};
    std::vector<std::wstring> reports;
    const std::wstring stop = At(L"stop");
    auto start = [&](int slot) {
        reports.push_back(
            At(L"report-" + std::to_wstring(slot) + L"-" + std::to_wstring(started[slot]++)));
        children[slot] = std::make_unique<ChildProcess>();
        return StartHelper(*children[slot], {L"stress", TempRoot(), reports.back(), stop});
    };
    for (int slot = 0; slot < kProcesses; ++slot)
        ASSERT_TRUE(start(slot)) << "cannot start child " << slot;

    int kills = 0;
    auto deadline = std::chrono::steady_clock::now() + kRunTime;
    while (kills < kKills && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kBetweenKills);
        // Slots taken in a stride that is prime to their number, so each is hit in turn.
        int slot = kills * 5 % kProcesses;
        ASSERT_TRUE(children[slot]->Kill()) << "child " << slot << " ended early";
        ASSERT_TRUE(start(slot)) << "cannot restart child " << slot;
        ++kills;
    }
    WriteFile(L"stop", "stop");
    for (int slot = 0; slot < kProcesses; ++slot) {
        SCOPED_TRACE("child " + std::to_string(slot));
        int exitCode = -1;
        ASSERT_TRUE(children[slot]->Wait(kChildMilliseconds, exitCode)) << "still running";
        EXPECT_EQ(exitCode, 0);
    }

    // What the killed children left is abandoned: aged past the grace period, one sweep
    // must take it all.
    int abandoned = 0;
    for (const std::wstring& name : SweepRootNames()) {
        Backdate(SweepRoot() / name);
        ++abandoned;
    }
    {
        ZYLFileHandler sweeper;
        Sys::InstallFileHandler(&sweeper);
        sweeper.ClearTempDirectory();
        Sys::InstallFileHandler(nullptr);
    }
    std::size_t left = SweepRootNames().size();

    StressCounts total;
    for (const std::wstring& report : reports)
        total += ReadStressReport(report);
    std::printf("stress: %d processes, %d kills, %ld activations, %ld files written, %ld sweeps, "
                "%ld live directories lost, %ld files lost from live directories, "
                "%d abandoned directories before the final sweep, %zu left after it\n",
                kProcesses, kills, total.activations, total.filesWritten, total.sweeps,
                total.lostDirectories, total.lostFiles, abandoned, left);
    RecordProperty("activations", static_cast<int>(total.activations));
    RecordProperty("files_written", static_cast<int>(total.filesWritten));
    RecordProperty("sweeps", static_cast<int>(total.sweeps));
    EXPECT_GT(kills, 0);
    EXPECT_GE(total.activations, kProcesses);
    EXPECT_GT(total.filesWritten, 0);
    EXPECT_GT(total.sweeps, 0);
    EXPECT_EQ(total.lostDirectories, 0);
    EXPECT_EQ(total.lostFiles, 0);
    EXPECT_EQ(left, 0u) << "abandoned directories outlived the final sweep";
}

} // namespace
} // namespace zyltest
