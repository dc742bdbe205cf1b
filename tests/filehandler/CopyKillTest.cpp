// A process killed while it copies onto an existing target leaves the old content or the
// whole new content under the target's name, and at most one file of its own beside it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "filehandler/CopyFixture.h"
#include "filehandler/CopyHelper.h"
#include "filehandler/SparseFiles.h"
#include "zyl/platform/Process.h"

namespace zyltest {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::size_t kNewSize = 256 * kMiB;
constexpr std::size_t kOldSize = 300 * 1024;
constexpr auto kLongestWait = std::chrono::seconds(20);

void WritePattern(const fs::path& file, char byte, std::size_t size) {
    std::vector<char> block(kMiB, byte);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (std::size_t left = size; left > 0;) {
        std::size_t piece = left < block.size() ? left : block.size();
        out.write(block.data(), static_cast<std::streamsize>(piece));
        left -= piece;
    }
}

// True when the file holds size bytes, every one of them byte.
bool HoldsPattern(const fs::path& file, char byte, std::size_t size) {
    std::error_code error;
    if (fs::file_size(file, error) != size || error)
        return false;
    std::vector<char> want(kMiB, byte), got(kMiB);
    std::ifstream in(file, std::ios::binary);
    for (std::size_t left = size; left > 0;) {
        std::size_t piece = left < got.size() ? left : got.size();
        if (!in.read(got.data(), static_cast<std::streamsize>(piece)) ||
            std::memcmp(got.data(), want.data(), piece) != 0)
            return false;
        left -= piece;
    }
    return true;
}

// The entries beside the target that are not the target: the copy's own new file, if any.
std::vector<fs::path> Beside(const fs::path& directory) {
    std::vector<fs::path> others;
    for (const auto& entry : fs::directory_iterator(directory))
        if (entry.path().filename() != "target")
            others.push_back(entry.path());
    return others;
}

class CopyKillTest : public CopyTest {};

TEST_F(CopyKillTest, AKilledCopyLeavesTheOldOrTheWholeNewContent) {
    MakeDirs(L"dir");
    // A source full of data, and one of the same length with 64 MiB of data between holes,
    // which the copy keeps.
    std::vector<Extent> extents;
    for (std::size_t at = 0; at < kNewSize; at += kNewSize / 32)
        extents.push_back({at, 2 * kMiB});
    struct Source {
        const char* label;
        bool sparse;
    };
    const Source sources[] = {{"a full source", false}, {"a sparse source", true}};
    // When to kill: a time after the start, or a time after the copy began to show (its new
    // file beside the target, or the target itself changing); the last round lets it end.
    struct Moment {
        int afterMs;
        bool afterBegun;
    };
    const Moment moments[] = {{0, false}, {0, true},  {1, true},    {5, true},
                              {20, true}, {50, true}, {200, false}, {-1, false}};
    int killedDuringCopy = 0;
    for (const Source& source : sources) {
        SCOPED_TRACE(source.label);
        if (source.sparse)
            WriteSparse(PathOf(L"source"), kNewSize, extents);
        else
            WritePattern(PathOf(L"source"), 'n', kNewSize);
        for (const Moment& moment : moments) {
            SCOPED_TRACE("killed " + std::to_string(moment.afterMs) + " ms after " +
                         (moment.afterBegun ? "the copy began to show" : "its start"));
            WritePattern(PathOf(L"dir/target"), 'o', kOldSize);
            zyl::platform::ChildProcess child;
            ASSERT_TRUE(StartCopyHelper(child, {L"copy", At(L"source"), At(L"dir/target")}));
            Clock::time_point deadline = Clock::now() + kLongestWait;
            int exitCode = -1;
            if (moment.afterMs < 0) {
                ASSERT_TRUE(child.Wait(
                    static_cast<int>(std::chrono::milliseconds(kLongestWait).count()), exitCode));
                EXPECT_EQ(exitCode, 0);
            } else {
                bool ended = false, begun = false;
                while (moment.afterBegun && !ended && !begun && Clock::now() < deadline) {
                    std::error_code error;
                    begun = !Beside(PathOf(L"dir")).empty() ||
                            fs::file_size(PathOf(L"dir/target"), error) != kOldSize;
                    ended = !begun && child.Wait(0, exitCode);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(moment.afterMs));
                ended = ended || child.Wait(0, exitCode);
                if (!ended)
                    child.Kill();
                killedDuringCopy += begun && !ended;
            }
            bool old = HoldsPattern(PathOf(L"dir/target"), 'o', kOldSize);
            bool whole = SameContent(PathOf(L"dir/target"), PathOf(L"source"));
            EXPECT_TRUE(old || whole) << "the target is neither the old nor the whole new content";
            std::vector<fs::path> strays = Beside(PathOf(L"dir"));
            EXPECT_LE(strays.size(), 1u);
            for (const fs::path& stray : strays) {
                EXPECT_EQ(stray.filename().string().rfind(".zylcopy-", 0), 0u)
                    << "a stray file is named as the copy's own";
                fs::remove(stray);
            }
        }
    }
    // Not a condition of the test: a machine fast enough ends every copy before the kill.
    std::printf("copies killed while under way: %d\n", killedDuringCopy);
}

} // namespace
} // namespace zyltest
