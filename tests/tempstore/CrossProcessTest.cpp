// Processes that share one temp root: concurrent sweeps keep live directories whole, and a
// killed owner's directory goes with the next sweep.
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "tempstore/TempHelper.h"
#include "tempstore/TempStoreFixture.h"
#include "zyl/platform/FileSystem.h"
#include "zyl/platform/Process.h"
#include "zyl/platform/Text.h"

namespace zyltest {
namespace {

namespace fs = std::filesystem;
using ZYL::Devices::Sys;
using ZYL::Devices::ZYLFileHandler;
using zyl::platform::ChildProcess;

constexpr int kWorkers = 4;
constexpr int kChildMilliseconds = 90 * 1000;

class CrossProcessTest : public TempStoreTest {
protected:
    // Starts this test program as a helper child with the arguments after the flag.
    void StartHelper(ChildProcess& child, std::vector<std::wstring> arguments) {
        zyl::platform::WideText program;
        ASSERT_TRUE(zyl::platform::ExecutablePath(program));
        std::wstring flag(kTempHelperFlag, kTempHelperFlag + sizeof kTempHelperFlag - 1);
        arguments.insert(arguments.begin(), flag);
        std::vector<const wchar_t*> texts;
        for (const std::wstring& argument : arguments)
            texts.push_back(argument.c_str());
        ASSERT_TRUE(child.Start(program.Text(), texts.data(), static_cast<int>(texts.size())));
    }
};

std::wstring FromUtf8(const std::string& text) {
    zyl::platform::WideText wide;
    zyl::platform::FromUtf8(text.data(), text.size(), wide);
    return wide.Text();
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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

TEST_F(CrossProcessTest, LiveDirectoriesKeepTheirFilesAndAKilledOwnersDirectoryIsSwept) {
    PlantAbandoned(L"abandoned-flat", {L"x.txt", L"y.txt"});
    PlantAbandoned(L"abandoned-deep", {L"a/b/c.txt", L"a/d.txt"});

    ChildProcess holder;
    fs::path ready = FsPath(At(L"holder-ready"));
    StartHelper(holder, {L"holder", TempRoot(), ready.wstring()});
    ASSERT_TRUE(AwaitFile(ready, std::chrono::seconds(60))) << "the holder never got ready";
    std::ifstream lines(ready);
    std::string directoryText, fileText;
    std::getline(lines, directoryText);
    std::getline(lines, fileText);
    fs::path heldDirectory = FsPath(FromUtf8(directoryText));
    fs::path heldFile = FsPath(FromUtf8(fileText));
    Backdate(heldDirectory);

    std::unique_ptr<ChildProcess> workers[kWorkers];
    for (auto& worker : workers) {
        worker = std::make_unique<ChildProcess>();
        StartHelper(*worker, {L"worker", TempRoot()});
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

    // Killed, the holder cannot close its marker; its directory waits for the next sweep.
    ASSERT_TRUE(holder.Kill());
    ASSERT_TRUE(fs::exists(heldDirectory));
    Backdate(heldDirectory);
    ZYLFileHandler sweeper;
    Sys::InstallFileHandler(&sweeper);
    sweeper.ClearTempDirectory();
    EXPECT_FALSE(fs::exists(heldDirectory));
    // The workers took their own directories with them when they ended.
    EXPECT_TRUE(SweepRootNames().empty());
}

} // namespace
} // namespace zyltest
