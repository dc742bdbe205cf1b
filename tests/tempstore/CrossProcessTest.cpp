// Processes that share one temp root: concurrent sweeps keep live directories whole, and a
// killed owner's directory, with the registered files in it, goes with the first sweep after
// the grace period.
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "support/PassingHandler.h"
#include "support/Text.h"
#include "tempstore/TempHelper.h"
#include "tempstore/TempStoreFixture.h"
#include "zyl/platform/FileSystem.h"
#include "zyl/platform/FileTimes.h"
#include "zyl/platform/Process.h"
#include "zyl/platform/TempStorage.h"

namespace zyltest {
namespace {

namespace fs = std::filesystem;
using ZYL::Devices::Sys;
using ZYL::Devices::ZYLFileHandler;
using zyl::platform::ChildProcess;

constexpr int kWorkers = 4;
constexpr int kChildMilliseconds = 90 * 1000;

using CrossProcessTest = TempStoreTest;

// Waits, within a time limit, for a file that another process writes.
bool AwaitFile(const fs::path& file, std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!fs::exists(file)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Run with the base handler and with a derived one that passes every path on, in the
// workers and in the last sweeper.
class CrossProcessByHandlerTest : public CrossProcessTest,
                                  public ::testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(Handlers, CrossProcessByHandlerTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Derived" : "Base";
                         });

TEST_P(CrossProcessByHandlerTest, LiveDirectoriesKeepTheirFilesAndAKilledOwnersDirectoryIsSwept) {
    PlantAbandoned(L"abandoned-flat", {L"x.txt", L"y.txt"});
    PlantAbandoned(L"abandoned-deep", {L"a/b/c.txt", L"a/d.txt"});

    ChildProcess holder;
    fs::path ready = FsPath(At(L"holder-ready"));
    ASSERT_TRUE(StartHelper(holder, {L"holder", TempRoot(), ready.wstring()}));
    ASSERT_TRUE(AwaitFile(ready, std::chrono::seconds(60))) << "the holder never got ready";
    std::ifstream lines(ready);
    std::string directoryText, fileText, nestedText;
    std::getline(lines, directoryText);
    std::getline(lines, fileText);
    std::getline(lines, nestedText);
    fs::path heldDirectory = FsPath(FromUtf8(directoryText));
    fs::path heldFile = FsPath(FromUtf8(fileText));
    fs::path nestedFile = FsPath(FromUtf8(nestedText));
    Backdate(heldDirectory);

    std::unique_ptr<ChildProcess> workers[kWorkers];
    for (auto& worker : workers) {
        worker = std::make_unique<ChildProcess>();
        std::vector<std::wstring> arguments = {L"worker", TempRoot()};
        if (GetParam())
            arguments.push_back(L"derived");
        ASSERT_TRUE(StartHelper(*worker, arguments));
    }
    for (int i = 0; i < kWorkers; ++i) {
        SCOPED_TRACE("worker " + std::to_string(i));
        int exitCode = -1;
        ASSERT_TRUE(workers[i]->Wait(kChildMilliseconds, exitCode)) << "still running";
        EXPECT_EQ(exitCode, 0) << "a worker lost a file of its live directory";
    }
    EXPECT_EQ(ReadText(heldFile), "held");
    EXPECT_FALSE(fs::exists(SweepRoot() / L"abandoned-flat"));
    EXPECT_FALSE(fs::exists(SweepRoot() / L"abandoned-deep"));

    // Killed, the holder can neither close its marker nor release its registered files; its
    // directory waits for the first sweep after the grace period, which takes them all.
    ASSERT_TRUE(holder.Kill());
    ASSERT_TRUE(fs::exists(heldDirectory));
    EXPECT_EQ(ReadText(nestedFile), "nested");
    ZYLFileHandler plain;
    PassingHandler passing;
    ZYLFileHandler& sweeper = GetParam() ? static_cast<ZYLFileHandler&>(passing) : plain;
    Sys::InstallFileHandler(&sweeper);
    ASSERT_TRUE(zyl::platform::SetLastWriteTime(heldDirectory.wstring().c_str(),
                                                zyl::platform::CalendarTimeSeconds()));
    sweeper.ClearTempDirectory();
    EXPECT_EQ(ReadText(heldFile), "held") << "swept within the grace period";
    // A worker's own removal of its directory at its end can fail while the others still
    // work in the sweep root (seen under wine, which then leaves it empty); what it leaves
    // waits for the first sweep after the grace period as well.
    for (const std::wstring& name : SweepRootNames())
        Backdate(SweepRoot() / name);
    sweeper.ClearTempDirectory();
    EXPECT_FALSE(fs::exists(heldFile));
    EXPECT_FALSE(fs::exists(nestedFile));
    EXPECT_FALSE(fs::exists(heldDirectory));
    // Nothing of the workers is left either.
    for (const std::wstring& name : SweepRootNames()) {
        std::string entries;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(SweepRoot() / name, error))
            entries += " " + Show(entry.path().filename().wstring());
        ADD_FAILURE() << "left in the sweep root: " << Show(name) << ", holding" << entries;
    }
}

} // namespace
} // namespace zyltest
