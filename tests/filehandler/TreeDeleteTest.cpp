// DeleteDirectory against the trees that lead a walk astray: any depth, a low descriptor
// limit, a small stack, paths past the system's limit, odd names, "." and "..", and a
// directory swapped for a link while the walk runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ZYLFileHandler.h"
#include "filehandler/FileSystemSupport.h"
#include "support/AccountRun.h"
#include "support/Faults.h"
#include "support/PassingHandler.h"
#include "support/Sanitizers.h"
#include "support/Scratch.h"
#include "zyl/platform/FileSystem.h"
#include "zyl/platform/ProcessLimits.h"
#include "zyl/platform/StackRoom.h"
#include "zyl/platform/TempStorage.h"

#ifdef _WIN32
#include <malloc.h> // alloca
#else
#include <alloca.h>
#endif

namespace {

namespace fs = std::filesystem;
using ZYL::Devices::ZYLFileHandler;
using ZYL::Objects::KString;
using zyltest::FilesIn;
using zyltest::kSentinelFiles;
using zyltest::MakeSentinel;
using zyltest::PassingHandler;
using zyltest::StartLinkSwaps;

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// The path through which the system takes any length: on Windows the "\\?\" form.
fs::path Long(const fs::path& path) {
    if (!kWindows)
        return path;
    std::wstring text = fs::absolute(path).wstring();
    for (wchar_t& unit : text)
        if (unit == L'/')
            unit = L'\\';
    return fs::path(L"\\\\?\\" + text);
}

void Write(const fs::path& file, const std::string& content = "x") {
    std::ofstream out(file, std::ios::binary);
    out << content;
}

// Makes a chain of directories depth levels deep at top (top included), each level named
// name and holding one file. POSIX goes down by changing the current directory, so that no
// call is handed more than one name and the chain may pass every path limit; Windows goes
// through the long form of the growing path.
void MakeChain(const fs::path& top, int depth, const std::string& name) {
    if (kWindows) {
        fs::path level = Long(top);
        fs::create_directory(level);
        for (int i = 1; i < depth; ++i) {
            Write(level / "f");
            level /= name;
            fs::create_directory(level);
        }
        Write(level / "f");
        return;
    }
    fs::path old = fs::current_path();
    fs::create_directory(top);
    fs::current_path(top);
    Write("f");
    for (int i = 1; i < depth; ++i) {
        fs::create_directory(name);
        fs::current_path(name);
        Write("f");
    }
    fs::current_path(old);
}

enum class Runner { Plain, LowFileLimit, SmallStack };

struct TreeCase {
    const char* label;
    int depth;
    std::string name;
    Runner runner;
    bool derived; // deleted by a derived handler, which recurses per level
};

struct DeleteTask {
    ZYLFileHandler* handler;
    KString path;
    bool removed = false;
    static void Run(void* self) {
        auto* task = static_cast<DeleteTask*>(self);
        task->removed = task->handler->DeleteDirectory(task->path);
    }
};

class TreeDeleteTest : public zyltest::ScratchTest {
protected:
    fs::path Path(const std::wstring& relative) const { return fs::path(At(relative)); }

    // Builds the case's tree at base/tree beside base/sentinel, deletes it, and checks that
    // the tree is gone, the sentinel whole and every handle given back.
    void RunCase(const TreeCase& row, const fs::path& base) {
        SCOPED_TRACE(row.label);
        fs::path tree = base / "tree";
        fs::path sentinel = base / "sentinel";
        MakeSentinel(sentinel);
        MakeChain(tree, row.depth, row.name);
        ZYLFileHandler plain;
        PassingHandler passing;
        DeleteTask task{row.derived ? &passing : &plain, KString(tree.generic_wstring().c_str())};
        int handles = zyl::platform::OpenHandleCount();
        switch (row.runner) {
        case Runner::Plain:
            DeleteTask::Run(&task);
            break;
        case Runner::LowFileLimit: {
            zyl::platform::ScopedOpenFileLimit limit;
            if (!limit.Set(256)) {
                ASSERT_TRUE(kWindows) << "cannot set the open-file limit";
                std::cout << row.label << ": Win32 has no open-file limit; run without one\n";
            }
            DeleteTask::Run(&task);
            break;
        }
        case Runner::SmallStack:
            ASSERT_TRUE(zyl::platform::RunOnThreadWithStack(256 * 1024, DeleteTask::Run, &task));
            break;
        }
        EXPECT_TRUE(task.removed);
        EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
        EXPECT_EQ(FilesIn(sentinel), kSentinelFiles);
        if (handles >= 0)
            EXPECT_EQ(zyl::platform::OpenHandleCount(), handles);
        else
            std::cout << row.label << ": no count of open handles here; not compared\n";
        if (row.derived) {
            EXPECT_EQ(passing.directories, row.depth);
            EXPECT_EQ(passing.files, row.depth);
        }
        std::error_code error;
        fs::remove_all(Long(tree), error);
        fs::remove_all(sentinel, error);
    }

    void RunTable(const fs::path& base) {
        // A name of 200 units: 25 levels pass PATH_MAX (4096). Wine keeps a Windows path as
        // a Linux one, within PATH_MAX, so there 10 levels pass Windows' 260 many times.
        const std::string longName(200, 'n');
        const int longLevels = kWindows ? 10 : 25;
        // The Windows walk goes by full paths, and wine looks each one up from the drive on,
        // a directory at a time: a chain costs time squared in its depth there. A few
        // hundred levels still pass Windows' 260 units many times over.
        const int deep = kWindows ? 300 : 10000;
        const int onSmallStack = kWindows ? 300 : 2000;
        const TreeCase rows[] = {
            {"a chain deeper than any recursion", deep, "d", Runner::Plain, false},
            {"the same under a limit of 256 open files", deep, "d", Runner::LowFileLimit, false},
            {"a chain from a thread with a 256 KiB stack", onSmallStack, "d", Runner::SmallStack,
             false},
            {"paths past the system's path limit", longLevels, longName, Runner::Plain, false},
            {"paths past the path limit, by a derived handler", longLevels, longName, Runner::Plain,
             true},
            {"a chain by a derived handler", 100, "d", Runner::Plain, true},
        };
        for (const TreeCase& row : rows)
            RunCase(row, base);
    }
};

TEST_F(TreeDeleteTest, DeepLongAndLimitedTreesGoAndNothingBesideThem) {
    RunTable(Path(L""));
}

// The same trees inside an overlay mount, where a listing's inode numbers are not those
// that stat gives: a walk that compared them would stop. Needs root and overlay support.
TEST_F(TreeDeleteTest, DeepLongAndLimitedTreesGoInsideAnOverlayMount) {
    if (kWindows)
        GTEST_SKIP() << "overlay mounts are a Linux file system";
    fs::path lower = Path(L"lower"), upper = Path(L"upper"), work = Path(L"work"),
             merged = Path(L"merged");
    for (const fs::path& directory : {lower, upper, work, merged})
        fs::create_directories(directory);
    // A tree that lies in the lower layer, so that the walk meets entries of both layers.
    MakeChain(lower / "tree", 50, "d");
    std::string mount = "mount -t overlay overlay -o lowerdir=" + lower.string() +
                        ",upperdir=" + upper.string() + ",workdir=" + work.string() + " " +
                        merged.string() + " 2>/dev/null";
    if (std::system(mount.c_str()) != 0)
        GTEST_SKIP() << "cannot mount an overlay here (needs root and overlay support)";
    // Unmounted however the test ends, before the scratch directory goes. Another process
    // that happens to be looking into the mount (a file indexer, a concurrent "find /tmp")
    // makes umount report it busy for a moment: try again, then detach it lazily. A leaked
    // descriptor of ours is caught by the descriptor count of each row, not here.
    struct Unmount {
        std::string target;
        ~Unmount() {
            std::string command = "umount " + target + " 2>/dev/null";
            for (int attempt = 0; attempt < 20; ++attempt) {
                if (std::system(command.c_str()) == 0)
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            std::string lazy = "umount -l " + target;
            EXPECT_EQ(std::system(lazy.c_str()), 0) << lazy;
        }
    } unmount{merged.string()};
    ZYLFileHandler handler;
    EXPECT_TRUE(handler.DeleteDirectory(KString((merged / "tree").generic_wstring().c_str())));
    EXPECT_FALSE(fs::exists(merged / "tree"));
    RunTable(merged);
}

TEST_F(TreeDeleteTest, DotAndDotDotAsTheLastComponentAreRefused) {
    WriteFile(L"tree/sub/file", "kept");
    WriteFile(L"tree/top", "kept");
    fs::path old = fs::current_path();
    fs::current_path(Path(L"tree/sub"));
    const std::wstring paths[] = {
        At(L"tree/."),
        At(L"tree/./"),
        At(L"tree/sub/.."),
        At(L"tree/sub/../"),
        At(L"tree/.//"),
        L".",
        L"..",
        L"./",
        L"../",
        L"..\\",
        L".\\",
    };
    ZYLFileHandler plain;
    PassingHandler passing;
    for (ZYLFileHandler* handler : {&plain, static_cast<ZYLFileHandler*>(&passing)}) {
        for (const std::wstring& path : paths) {
            SCOPED_TRACE(zyltest::Show(path) + (handler == &plain ? "" : " by a derived handler"));
            EXPECT_FALSE(handler->DeleteDirectory(KString(path.c_str())));
            EXPECT_EQ(ReadFile(L"tree/sub/file"), "kept");
            EXPECT_EQ(ReadFile(L"tree/top"), "kept");
        }
    }
    EXPECT_EQ(passing.files, 0);
    fs::current_path(old);
}

// Names that a walk joining paths by text would read as steps out of the tree: each would
// then name the sentinel S beside it. Only POSIX names can hold "\".
TEST_F(TreeDeleteTest, NamesThatLookLikeStepsOutStayInsideTheTree) {
    if (kWindows)
        GTEST_SKIP() << "a Windows name cannot hold \"\\\"";
    WriteFile(L"S", "sentinel");
    WriteFile(L"S2/kept", "sentinel");
    ZYLFileHandler plain;
    PassingHandler passing;
    for (ZYLFileHandler* handler : {&plain, static_cast<ZYLFileHandler*>(&passing)}) {
        SCOPED_TRACE(handler == &plain ? "the base handler" : "a derived handler");
        fs::path tree = Path(L"tree");
        fs::create_directories(tree / "x");
        fs::create_directories(tree / "\\");
        fs::create_directories(tree / "..\\S2");
        Write(tree / "..\\S");
        Write(tree / "\\" / "..\\..\\S");
        Write(tree / "x" / "..\\..\\S");
        Write(tree / "..\\S2" / "kept");
        EXPECT_TRUE(handler->DeleteDirectory(KAt(L"tree")));
        EXPECT_FALSE(Exists(L"tree"));
        EXPECT_EQ(ReadFile(L"S"), "sentinel");
        EXPECT_EQ(ReadFile(L"S2/kept"), "sentinel");
    }
}

// POSIX has no read-only attribute: a file without write permission goes from a directory
// that its owner may write to, as rm finds. On Windows the attribute guards an entry and
// DeleteDirectory keeps it: false, the entry and every directory above it stay, and its
// attributes are as they were. The rest of the tree goes. A derived handler sees every entry.
TEST_F(TreeDeleteTest, ReadOnlyEntriesGoOnPosixAndStayOnWindows) {
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec |
                               fs::perms::group_read | fs::perms::others_read;
    constexpr std::uint32_t kReadOnly = 0x1;
    auto attributes = [this](const wchar_t* relative) {
        return zyl::platform::GetAttributes(At(relative).c_str());
    };
    WriteFile(L"beside", "kept");
    for (bool derived : {false, true}) {
        SCOPED_TRACE(derived ? "a derived handler" : "ZYLFileHandler");
        WriteFile(L"tree/plain", "1");
        WriteFile(L"tree/locked", "2");
        WriteFile(L"tree/sealed/inner", "3");
        WriteFile(L"tree/open/other", "4");
        fs::permissions(Path(L"tree/locked"), readOnly);
        fs::permissions(Path(L"tree/sealed/inner"), readOnly);
        // (Wine keeps no read-only attribute on a directory; this one shows on Windows only.)
        if (kWindows)
            fs::permissions(Path(L"tree/sealed"), readOnly);
        std::uint32_t lockedBefore = attributes(L"tree/locked");
        std::uint32_t innerBefore = attributes(L"tree/sealed/inner");
        ZYLFileHandler plain;
        PassingHandler passing;
        ZYLFileHandler& handler = derived ? passing : plain;
        if (kWindows) {
            ASSERT_TRUE(lockedBefore & kReadOnly); // the attribute took
            EXPECT_FALSE(handler.DelFile(KAt(L"tree/locked")));
        }

        bool removed = handler.DeleteDirectory(KAt(L"tree"));
        EXPECT_FALSE(Exists(L"tree/plain"));
        EXPECT_FALSE(Exists(L"tree/open"));
        EXPECT_EQ(ReadFile(L"beside"), "kept");
        if (derived) {
            EXPECT_EQ(passing.files, kWindows ? 5 : 4); // Windows: the DelFile above too
            EXPECT_EQ(passing.directories, 3);
        }
        if (!kWindows) {
            EXPECT_TRUE(removed);
            EXPECT_FALSE(Exists(L"tree"));
            continue;
        }
        EXPECT_FALSE(removed);
        EXPECT_EQ(ReadFile(L"tree/locked"), "2");
        EXPECT_EQ(ReadFile(L"tree/sealed/inner"), "3");
        EXPECT_EQ(attributes(L"tree/locked"), lockedBefore);
        EXPECT_EQ(attributes(L"tree/sealed/inner"), innerBefore);
        // Writable again, so that the next row starts from nothing.
        for (const wchar_t* entry : {L"tree/locked", L"tree/sealed/inner", L"tree/sealed"})
            fs::permissions(Path(entry), fs::perms::owner_write, fs::perm_options::add);
        ASSERT_TRUE(plain.DeleteDirectory(KAt(L"tree")));
    }
}

// A derived handler that checks each call of a chain's delete against the chain: every
// directory level and every file seen once, by one thread at a time, and each call's path
// reading as it did once the base operation has returned. Its paths are not kept (a deep
// chain's paths would fill the memory), nor counted at every level (that would take time
// in the square of the depth): calls nest, so a call's level is the number of directory
// calls under way around it, and its path must be the top and "/d" for each level below
// it, "/f" after that for the level's file. The first levels and every 1024th one are
// counted whole (GetLen) and read unit by unit; the others end where their level says.
// With frameBytes, each of its DeleteDirectory calls takes that much stack of its own, as
// an override that formats a message into a buffer on its stack does.
class ChainCheckingHandler : public ZYLFileHandler {
public:
    ChainCheckingHandler(const std::wstring& top, int depth, std::size_t frameBytes)
        : directories(depth), files(depth), mTop(top), mFrameBytes(frameBytes) {}

    bool DeleteDirectory(const KString& path) override {
        std::size_t level = Enter(false);
        bool known = Note(path, false, level);
        bool removed;
        if (mFrameBytes) {
            // A buffer of its own on the stack, written at both ends so that it is used.
            auto* frame = static_cast<volatile char*>(alloca(mFrameBytes));
            frame[0] = 1;
            frame[mFrameBytes - 1] = 1;
            removed = ZYLFileHandler::DeleteDirectory(path);
            frame[0] = frame[mFrameBytes - 1];
        } else {
            removed = ZYLFileHandler::DeleteDirectory(path);
        }
        if (known && !Names(path, false, level))
            ++changed;
        Leave(false);
        return removed;
    }
    bool DelFile(const KString& path) override {
        std::size_t level = Enter(true);
        bool known = Note(path, true, level);
        bool removed = ZYLFileHandler::DelFile(path);
        if (known && !Names(path, true, level))
            ++changed;
        Leave(true);
        return removed;
    }

    // How often each level was seen: its directory (the chain's top is level 0), its file.
    std::vector<int> directories, files;
    int strangers = 0;       // calls for a path that names no entry of the chain
    int changed = 0;         // calls whose path read otherwise after the base operation
    bool overlapped = false; // a call came while another one ran on another thread
    std::set<std::thread::id> threads;

private:
    // Levels whose paths are counted whole: all of a chain of a few thousand levels.
    static constexpr std::size_t kCountedLevels = 8192;
    static constexpr std::size_t kCountedEvery = 1024;

    // Calls nest: each ends before the one that it runs inside of, on the thread that made
    // it. Two threads in the handler at once would end their calls out of that order. Gives
    // the call's level: a file's is that of the directory call it comes from (none, past
    // every level, when no directory call is under way).
    std::size_t Enter(bool file) {
        std::lock_guard<std::mutex> lock(mLock);
        mOpen.push_back(std::this_thread::get_id());
        threads.insert(mOpen.back());
        std::size_t level = file ? mOpenDirectories - 1 : mOpenDirectories;
        if (!file)
            ++mOpenDirectories;
        return level;
    }
    void Leave(bool file) {
        std::lock_guard<std::mutex> lock(mLock);
        if (mOpen.empty() || mOpen.back() != std::this_thread::get_id())
            overlapped = true;
        if (!mOpen.empty())
            mOpen.pop_back();
        if (!file)
            --mOpenDirectories;
    }
    // Whether the path is the one of that level's directory or file.
    bool Names(const KString& path, bool file, std::size_t level) const {
        std::size_t length = mTop.size() + 2 * level + (file ? 2 : 0);
        const wchar_t* text = path.ToChars();
        if (level < kCountedLevels || level % kCountedEvery == 0) {
            if (path.GetLen() != length || mTop.compare(0, mTop.size(), text, mTop.size()) != 0)
                return false;
            for (std::size_t at = mTop.size(); at < length; at += 2)
                if (text[at] != L'/' || text[at + 1] != (file && at + 2 == length ? L'f' : L'd'))
                    return false;
            return true;
        }
        return text[length] == 0 && text[length - 2] == L'/' &&
               text[length - 1] == (file ? L'f' : L'd');
    }
    // Counts the call for its level; false for a stranger.
    bool Note(const KString& path, bool file, std::size_t level) {
        std::vector<int>& seen = file ? files : directories;
        bool known = level < seen.size() && Names(path, file, level);
        if (known)
            ++seen[level];
        else
            ++strangers;
        return known;
    }

    std::wstring mTop;
    std::size_t mFrameBytes;
    std::mutex mLock;
    std::vector<std::thread::id> mOpen; // the calls under way, innermost last
    std::size_t mOpenDirectories = 0;   // the DeleteDirectory calls among them
};

// A scratch directory in a file system that lives in memory (Linux: /dev/shm), removed
// with what is left in it; empty where there is none.
class RamScratch {
public:
    RamScratch() {
        if (kWindows)
            return;
        std::error_code error;
        fs::path shm("/dev/shm");
        if (!fs::is_directory(shm, error))
            return;
        fs::path path = shm / ("zyl-depth-" + std::to_string(zyl::platform::CurrentProcessId()));
        fs::remove_all(path, error);
        if (fs::create_directory(path, error))
            mPath = path;
    }
    RamScratch(const RamScratch&) = delete;
    RamScratch& operator=(const RamScratch&) = delete;
    ~RamScratch() {
        std::error_code error;
        if (!mPath.empty())
            fs::remove_all(mPath, error);
    }
    const fs::path& Path() const { return mPath; }

private:
    fs::path mPath;
};

struct DepthCase {
    const char* label;
    bool derived;
    int depth;
    bool smallStack; // from a thread with 128 KiB of stack, else from the main thread
    std::size_t frameBytes;
};

struct DepthTask {
    ZYLFileHandler* handler;
    KString path;
    bool removed = false;
    static void Run(void* self) {
        auto* task = static_cast<DepthTask*>(self);
        task->removed = task->handler->DeleteDirectory(task->path);
    }
};

// Builds each row's chain at base/tree beside base/sentinel (base: in memory where the
// machine has a file system there, else scratch), deletes it as the row says, and checks that
// the tree is gone, the sentinel whole, every handle given back and, for a derived handler,
// every entry seen once, one call at a time, each path reading as before once the base call
// returned.
void RunDepthCases(const std::vector<DepthCase>& rows, const fs::path& scratch) {
    // A disk's file system takes a while to remove 100,000 directories one after the
    // other; the chains lie in memory where the machine has a file system there.
    RamScratch ram;
    fs::path base = ram.Path().empty() ? scratch : ram.Path();
    fs::path sentinel = base / "sentinel";
    MakeSentinel(sentinel);
    for (const DepthCase& row : rows) {
        SCOPED_TRACE(row.label);
        fs::path tree = base / "tree";
        MakeChain(tree, row.depth, "d");
        std::wstring top = tree.generic_wstring();
        ZYLFileHandler plain;
        ChainCheckingHandler checking(top, row.depth, row.frameBytes);
        DepthTask task{row.derived ? static_cast<ZYLFileHandler*>(&checking) : &plain,
                       KString(top.c_str())};
        int handles = zyl::platform::OpenHandleCount();
        if (row.smallStack)
            ASSERT_TRUE(zyl::platform::RunOnThreadWithStack(128 * 1024, DepthTask::Run, &task));
        else
            DepthTask::Run(&task);
        EXPECT_TRUE(task.removed);
        EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
        EXPECT_EQ(FilesIn(sentinel), kSentinelFiles);
        if (handles >= 0) {
            EXPECT_EQ(zyl::platform::OpenHandleCount(), handles);
        }
        if (row.derived) {
            EXPECT_EQ(std::count(checking.directories.begin(), checking.directories.end(), 1),
                      row.depth)
                << "every level's DeleteDirectory once";
            EXPECT_EQ(std::count(checking.files.begin(), checking.files.end(), 1), row.depth)
                << "every level's DelFile once";
            EXPECT_EQ(checking.strangers, 0);
            EXPECT_EQ(checking.changed, 0) << "a path read otherwise once the base call returned";
            EXPECT_FALSE(checking.overlapped) << "the handler was called by one thread at a time";
            // The stack that the walk needs is past what the thread has: it went on elsewhere.
            // (Windows' chain of 300 plain levels is too shallow to need that.)
            if (row.frameBytes || (row.smallStack && !kWindows)) {
                EXPECT_GT(checking.threads.size(), 1u);
            }
        }
        if (::testing::Test::HasFailure()) {
            std::error_code error;
            fs::remove_all(Long(tree), error);
        }
    }
}

// A chain deeper than any thread's stack holds when every level is a call: the derived
// handler's walk goes on on a thread of its own where the stack runs short, one thread at a
// time, and sees every entry once; the base handler's walk needs no stack per level.
TEST_F(TreeDeleteTest, AChainOfAnyDepthGoesFromASmallStackAndFromTheMainThread) {
    // Wine makes each level of a chain cost time in proportion to its depth: Windows runs
    // shallower chains, each still past what the stack holds when every level takes 24 KiB.
    const int baseDepth = kWindows ? 300 : 100000;
    const int derivedDepth = kWindows ? 300 : 5000;
    RunDepthCases(
        {
            {"the base handler from a 128 KiB stack", false, baseDepth, true, 0},
            {"the base handler from the main thread", false, baseDepth, false, 0},
            {"a derived handler from a 128 KiB stack", true, derivedDepth, true, 0},
            {"a derived handler from the main thread", true, derivedDepth, false, 0},
            {"a derived handler of 24 KiB a level from a 128 KiB stack", true,
             kWindows ? 300 : 1000, true, 24 * 1024},
            {"a derived handler of 24 KiB a level from the main thread", true,
             kWindows ? 300 : 3000, false, 24 * 1024},
        },
        Path(L""));
}

// A derived handler deletes a chain of 100,000 levels as the base handler does, from a small
// stack and from the main thread: the walk's memory and time grow with the depth, not with
// its square, and every entry is seen once. (The valgrind step leaves it out: past the test
// above's 5,000 levels, it takes the same paths through the code, and a minute there.)
TEST_F(TreeDeleteTest, AHundredThousandLevelChainGoesThroughADerivedHandler) {
    if (kWindows)
        GTEST_SKIP() << "a Windows path holds at most 32,767 units (about 16,000 levels of "
                        "\"d\"), and wine makes each level cost time in proportion to its "
                        "depth: the test above runs Windows' derived chains, 300 deep";
    // ThreadSanitizer keeps a record of at most 65,536 nested calls per thread, of which
    // each level of a derived walk takes three, and a thread's 64 MiB of stack holds more
    // levels than that: under it, the chain stops short of that record's end.
    const int depth = zyltest::kThreadSanitizer ? 16000 : 100000;
    RunDepthCases(
        {
            {"a derived handler from a 128 KiB stack", true, depth, true, 0},
            {"a derived handler from the main thread", true, depth, false, 0},
        },
        Path(L""));
}

// A derived handler that keeps every path it is handed and passes on either that very
// string or a copy of it, as an override that builds its own string does; after the base
// operation it reads the path that it was handed again.
class PathKeepingHandler : public ZYLFileHandler {
public:
    explicit PathKeepingHandler(bool passCopies) : mPassCopies(passCopies) {}

    bool DeleteDirectory(const KString& path) override {
        std::wstring before = Keep(directories, path);
        bool removed = mPassCopies ? ZYLFileHandler::DeleteDirectory(KString(path))
                                   : ZYLFileHandler::DeleteDirectory(path);
        Reread(path, before);
        return removed;
    }
    bool DelFile(const KString& path) override {
        std::wstring before = Keep(files, path);
        bool removed =
            mPassCopies ? ZYLFileHandler::DelFile(KString(path)) : ZYLFileHandler::DelFile(path);
        Reread(path, before);
        return removed;
    }

    std::map<std::wstring, int> directories, files; // each path handed over, how often
    int changed = 0; // calls whose path read otherwise after the base operation

private:
    static std::wstring Keep(std::map<std::wstring, int>& seen, const KString& path) {
        std::wstring text(path.ToChars(), path.GetLen());
        ++seen[text];
        return text;
    }
    void Reread(const KString& path, const std::wstring& before) {
        if (path.GetLen() != before.size() || before != path.ToChars())
            ++changed;
    }

    bool mPassCopies;
};

// The full paths of a tree's entries, each once.
struct TreePaths {
    std::map<std::wstring, int> directories, files;
};

// A chain of depth levels at top whose every level holds a file "f", a directory "leaf"
// with a file "g", and the next level, named by runs of "d" of mixed lengths, so that a
// level's entries have paths of different lengths one after the other and the paths grow
// unevenly on the way down. Gives the paths that a derived handler is handed for it, top
// as topText.
TreePaths MakeBranchyChain(const fs::path& top, const std::wstring& topText, int depth) {
    const std::size_t lengths[] = {1, 40, 3, 120};
    TreePaths paths;
    fs::path level = Long(top);
    std::wstring text = topText;
    fs::create_directory(level);
    for (int i = 0;; ++i) {
        paths.directories[text] = 1;
        Write(level / "f");
        paths.files[text + L"/f"] = 1;
        fs::create_directory(level / "leaf");
        Write(level / "leaf" / "g");
        paths.directories[text + L"/leaf"] = 1;
        paths.files[text + L"/leaf/g"] = 1;
        if (i + 1 == depth)
            return paths;
        std::wstring name(lengths[i % 4], L'd');
        level /= name;
        text += L"/" + name;
        fs::create_directory(level);
    }
}

// Whether an override passes on the string that the walk handed it or a copy, it is handed
// every entry once with its full path, the path it was handed reads as before once the base
// operation returns, and nothing beside the tree goes.
TEST_F(TreeDeleteTest, AnOverrideThatPassesOnItsPathOrACopySeesEveryEntryOnceInFull) {
    // (Wine: the depth at which each level's lookups stay quick.)
    const int depth = kWindows ? 30 : 60;
    fs::path sentinel = Path(L"sentinel");
    MakeSentinel(sentinel);
    for (bool passCopies : {false, true}) {
        SCOPED_TRACE(passCopies ? "passes on a copy" : "passes on the path it was handed");
        fs::path tree = Path(L"tree");
        std::wstring top = tree.generic_wstring();
        TreePaths expected = MakeBranchyChain(tree, top, depth);
        PathKeepingHandler handler(passCopies);
        EXPECT_TRUE(handler.DeleteDirectory(KString(top.c_str())));
        EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
        EXPECT_EQ(FilesIn(sentinel), kSentinelFiles);
        EXPECT_EQ(handler.directories, expected.directories);
        EXPECT_EQ(handler.files, expected.files);
        EXPECT_EQ(handler.changed, 0);
        std::error_code error;
        fs::remove_all(Long(tree), error);
    }
}

// A derived handler's delete whose stack runs short where no thread may start: it cannot go
// deeper, so it stops there with false, and what it did touch lies in the tree.
struct StuckDelete {
    std::wstring top;
    int depth;
    int result = 0; // bit 0: true; bit 1: a call for a path outside the chain; 2: none forbade
    static void OnSmallStack(void* self) {
        auto* run = static_cast<StuckDelete*>(self);
        std::string why;
        if (!zyltest::ForbidNewThreads(&why)) {
            run->result = 4;
            return;
        }
        ChainCheckingHandler checking(run->top, run->depth, 24 * 1024);
        if (checking.DeleteDirectory(KString(run->top.c_str())))
            run->result |= 1;
        if (checking.strangers)
            run->result |= 2;
    }
    static int Work(void* self) {
        // The thread starts before the limit is set, inside it.
        if (!zyl::platform::RunOnThreadWithStack(128 * 1024, OnSmallStack, self))
            return 8;
        return static_cast<StuckDelete*>(self)->result;
    }
};

TEST_F(TreeDeleteTest, AWalkThatCannotMoveToALargerStackStopsWithFalseInsideTheTree) {
    if (kWindows)
        GTEST_SKIP() << "Windows has no limit on a process's threads that a test can lower";
    std::optional<zyltest::Owner> nobody = zyltest::OtherAccount();
    if (!zyltest::RunningAsAdministrator() || !nobody)
        GTEST_SKIP() << "the thread limit binds an ordinary account only: needs root and a "
                        "second account";
    fs::path owned = Path(L"owned"), tree = owned / "tree", sentinel = owned / "sentinel";
    fs::create_directories(owned);
    MakeChain(tree, 200, "d");
    MakeSentinel(sentinel);
    std::string why;
    ASSERT_TRUE(zyltest::SetOwner(owned, *nobody, &why)) << why;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(owned))
        ASSERT_TRUE(zyltest::SetOwner(entry.path(), *nobody, &why)) << why;
    StuckDelete run{tree.generic_wstring(), 200};
    int result = zyltest::RunAsAccount(
        *nobody, [&run] { return StuckDelete::Work(&run); }, &why);
    ASSERT_GE(result, 0) << why;
    if (result & 12)
        GTEST_SKIP() << "the thread limit cannot be set here";
    EXPECT_EQ(result & 1, 0) << "the delete gave true with levels left";
    EXPECT_EQ(result & 2, 0) << "a call for a path outside the chain";
    EXPECT_TRUE(fs::exists(tree / "d" / "d" / "d" / "d")) << "the deep levels stay";
    EXPECT_EQ(FilesIn(sentinel), kSentinelFiles);
}

// The subdirectory that the race swaps, and the sentinel it is swapped for: the same names
// in both, so that a walk that re-reads a path below the swapped directory would find its
// next entry in the sentinel.
constexpr int kMirrorFiles = 4 * 25 + 4;

void MakeMirror(const fs::path& top) {
    for (int i = 0; i < 4; ++i) {
        fs::path level = top / ("d" + std::to_string(i));
        fs::create_directories(level);
        for (int j = 0; j < 25; ++j)
            Write(level / ("f" + std::to_string(j)));
        Write(top / ("f" + std::to_string(i)));
    }
}

// An attacker thread swaps a subdirectory of the tree for a link to a sentinel directory
// and back, again and again, while DeleteDirectory runs. A walk that re-reads a path would,
// sooner or later, delete through the link; no sentinel file may ever go.
TEST_F(TreeDeleteTest, ADirectorySwappedForALinkMidWalkNeverLeadsOutside) {
    if (zyltest::RunningUnderWine())
        GTEST_SKIP() << "wine deletes a link's target where Windows deletes the link";
    fs::path sentinel = Path(L"sentinel");
    MakeMirror(sentinel);
    std::string why;
    if (!zyltest::MakeLink(At(L"sentinel"), At(L"probe"), true, &why))
        GTEST_SKIP() << "cannot make a link here: " << why;
    fs::remove(Path(L"probe"));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    std::mt19937 random(12345);
    int rounds = 0;
    int handles = zyl::platform::OpenHandleCount();
    for (; rounds < 300 && std::chrono::steady_clock::now() < deadline; ++rounds) {
        fs::path tree = Path(L"tree");
        fs::path sub = tree / "sub";
        fs::path moved = tree / "moved";
        MakeMirror(sub);
        std::atomic<bool> stop{false};
        int wait = static_cast<int>(random() % 100);
        std::thread attacker =
            StartLinkSwaps(sub, moved, sentinel, std::chrono::microseconds(wait), stop);
        ZYLFileHandler plain;
        PassingHandler passing;
        ZYLFileHandler& handler = rounds % 2 ? static_cast<ZYLFileHandler&>(passing) : plain;
        handler.DeleteDirectory(KString(tree.generic_wstring().c_str()));
        stop = true;
        attacker.join();
        ASSERT_EQ(FilesIn(sentinel), kMirrorFiles) << "round " << rounds;
        std::error_code error;
        fs::remove(sub, error); // a link left by the attacker goes as a link
        fs::remove_all(tree, error);
    }
    EXPECT_GT(rounds, 0);
    EXPECT_EQ(zyl::platform::OpenHandleCount(), handles);
}

} // namespace
