// DeleteDirectory of trees large enough that the base handler's walk hands subdirectories to
// threads: everything goes and nothing beside, a directory swapped for a link never leads a
// thread outside, a derived handler keeps its one walk, and a process that may start no
// thread still deletes the tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ZYLFileHandler.h"
#include "filehandler/FileSystemSupport.h"
#include "support/Faults.h"
#include "support/PassingHandler.h"
#include "support/Scratch.h"
#include "support/Threads.h"
#include "zyl/platform/FileSystem.h"
#include "zyl/platform/Process.h"

namespace zyltest {
namespace {

namespace fs = std::filesystem;
using ZYL::Devices::ZYLFileHandler;
using ZYL::Objects::KString;

void Write(const fs::path& file) {
    std::ofstream(file, std::ios::binary) << "x";
}

// A tree of directories, each of files, under top; the number of its entries, top excluded.
int MakeTree(const fs::path& top, int directories, int filesEach) {
    fs::create_directories(top);
    for (int d = 0; d < directories; ++d) {
        fs::path directory = top / ("d" + std::to_string(d));
        fs::create_directory(directory);
        for (int f = 0; f < filesEach; ++f)
            Write(directory / ("f" + std::to_string(f)));
    }
    return directories * (filesEach + 1);
}

// Whether the base handler may use threads here: a machine of more than one processor whose
// environment does not turn them off.
bool ThreadsExpected() {
    return ThreadCount() > 0 && std::thread::hardware_concurrency() > 1 &&
           !std::getenv("ZYL_DELETE_THREADS");
}

class ParallelDeleteTest : public ScratchTest {
protected:
    fs::path Path(const std::wstring& relative) const { return fs::path(At(relative)); }
    static KString K(const fs::path& path) { return KString(path.generic_wstring().c_str()); }
};

// Deletes the tree while another thread counts this process's threads; the most it saw.
int DeleteWatched(ZYLFileHandler& handler, const fs::path& tree, bool& removed) {
    std::atomic<bool> done{false};
    std::atomic<int> most{0};
    std::thread watcher([&] {
        while (!done) {
            most = std::max(most.load(), ThreadCount());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    removed = handler.DeleteDirectory(KString(tree.generic_wstring().c_str()));
    done = true;
    watcher.join();
    return most;
}

TEST_F(ParallelDeleteTest, ALargeTreeGoesWithTheSentinelBesideItWhole) {
    struct Row {
        const char* label;
        bool derived;
        int directories, filesEach;
    };
    const Row rows[] = {
        {"20,000 entries by the base handler", false, 200, 99},
        {"2,000 entries by a derived handler, which sees each", true, 20, 99},
    };
    MakeSentinel(Path(L"sentinel"));
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        fs::path tree = Path(L"tree" + std::to_wstring(index++));
        MakeTree(tree, row.directories, row.filesEach);
        int before = ThreadCount();
        ZYLFileHandler plain;
        PassingHandler counting;
        ZYLFileHandler& handler = row.derived ? static_cast<ZYLFileHandler&>(counting) : plain;
        bool removed = false;
        int most = DeleteWatched(handler, tree, removed);
        EXPECT_TRUE(removed);
        EXPECT_FALSE(fs::exists(tree));
        EXPECT_EQ(FilesIn(Path(L"sentinel")), kSentinelFiles);
        // Not a condition by itself: where the system tells, the most threads seen.
        std::printf("threads: %d before, at most %d during the delete\n", before, most);
        // The watcher is one thread more than before.
        if (row.derived) {
            EXPECT_EQ(counting.files, row.directories * row.filesEach);
            EXPECT_EQ(counting.directories, row.directories + 1);
            if (ThreadCount() > 0) {
                EXPECT_LE(most, before + 1) << "a derived handler's walk stays on its thread";
            }
        } else if (ThreadsExpected()) {
            EXPECT_GT(most, before + 1) << "the large tree was deleted by one thread";
        }
    }
}

// An attacker thread swaps a subdirectory for a link to the sentinel and back, again and
// again, while the handler deletes a tree whose first listing already makes the walk
// hand its subdirectories to threads. A thread that re-read a path would sooner or later
// delete through the link; no sentinel file may ever go.
TEST_F(ParallelDeleteTest, ADirectorySwappedForALinkNeverLeadsAThreadOutside) {
    if (RunningUnderWine())
        GTEST_SKIP() << "wine deletes a link's target where Windows deletes the link";
    fs::path sentinel = Path(L"sentinel");
    MakeSentinel(sentinel);
    std::string why;
    if (!MakeLink(At(L"sentinel"), At(L"probe"), true, &why))
        GTEST_SKIP() << "cannot make a link here: " << why;
    fs::remove(Path(L"probe"));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    std::mt19937 random(20);
    int rounds = 0;
    for (; rounds < 100 && std::chrono::steady_clock::now() < deadline; ++rounds) {
        fs::path tree = Path(L"tree");
        // More than a thousand entries in the top directory, then subdirectories to share.
        MakeTree(tree, 16, 20);
        for (int f = 0; f < 1100; ++f)
            Write(tree / ("f" + std::to_string(f)));
        fs::path sub = tree / "sub", moved = tree / "moved";
        MakeSentinel(sub); // the same shape as the sentinel, so that a stray walk fits it
        std::atomic<bool> stop{false};
        int wait = static_cast<int>(random() % 3000);
        std::thread attacker =
            StartLinkSwaps(sub, moved, sentinel, std::chrono::microseconds(wait), stop);
        // Every other round by a derived handler that passes every path on: its walk, and
        // the base operations that it reaches, are led astray no more than the threads.
        ZYLFileHandler plain;
        PassingHandler passing;
        ZYLFileHandler& handler = rounds % 2 ? static_cast<ZYLFileHandler&>(passing) : plain;
        handler.DeleteDirectory(K(tree));
        stop = true;
        attacker.join();
        ASSERT_EQ(FilesIn(sentinel), kSentinelFiles) << "round " << rounds;
        std::error_code error;
        fs::remove(sub, error); // a link left by the attacker goes as a link
        fs::remove_all(tree, error);
    }
    EXPECT_GT(rounds, 0);
}

// A process whose account may run no more threads: the walk's threads cannot start, and the
// calling thread deletes the whole tree alone.
TEST_F(ParallelDeleteTest, AThreadThatCannotStartLeavesADeleteThatSucceeds) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no limit on a process's threads that a test can lower";
#endif
    // The administrator is above the limit: the child takes on another account's numbers.
    Owner self{-1, -1};
    if (RunningAsAdministrator()) {
        std::optional<Owner> other = OtherAccount();
        if (!other)
            GTEST_SKIP() << "the limit does not bind the administrator, and there is no "
                            "second account to take on";
        self = *other;
    }
    fs::path owned = Path(L"owned"), tree = owned / "tree", sentinel = owned / "sentinel";
    MakeTree(tree, 30, 100);
    MakeSentinel(sentinel);
    if (self.user != -1) {
        std::string why;
        ASSERT_TRUE(SetOwner(owned, self, &why)) << why;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(owned))
            ASSERT_TRUE(SetOwner(entry.path(), self, &why)) << why;
    }
    zyl::platform::WideText program;
    ASSERT_TRUE(zyl::platform::ExecutablePath(program));
    std::wstring user = std::to_wstring(self.user), group = std::to_wstring(self.group),
                 path = tree.wstring();
    const wchar_t* arguments[] = {L"--delete-helper", L"delete-without-threads", user.c_str(),
                                  group.c_str(), path.c_str()};
    zyl::platform::ChildProcess child;
    ASSERT_TRUE(child.Start(program.Text(), arguments, 5));
    int exitCode = -1;
    ASSERT_TRUE(child.Wait(60 * 1000, exitCode));
    if (exitCode == 3)
        GTEST_SKIP() << "a thread starts under the lowered limit here";
    EXPECT_EQ(exitCode, 0) << "the delete without threads succeeds (2: the child could not "
                              "be set up)";
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_EQ(FilesIn(sentinel), kSentinelFiles);
}

} // namespace
} // namespace zyltest
