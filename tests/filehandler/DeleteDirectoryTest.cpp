// DeleteDirectory: a directory with everything in it, and never anything outside it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "ZYLFileHandler.h"
#include "filehandler/FileSystemSupport.h"
#include "support/Faults.h"
#include "support/PassingHandler.h"
#include "support/Scratch.h"

namespace {

namespace fs = std::filesystem;
using ZYL::Devices::ZYLFileHandler;
using ZYL::Objects::KString;

class DeleteDirectoryTest : public zyltest::ScratchTest {
protected:
    // A tree of nested directories and files, an empty directory among them.
    void MakeTree(const std::wstring& top) {
        WriteFile(top + L"/top.txt", "1");
        WriteFile(top + L"/a/one.txt", "2");
        WriteFile(top + L"/a/b/two.txt", "3");
        WriteFile(top + L"/a/b/c/three.txt", "4");
        MakeDirs(top + L"/empty");
        WriteFile(top + L"/.hidden", "5");
    }
    bool Delete(const std::wstring& path) { return handler.DeleteDirectory(KString(path.c_str())); }
    struct Link {
        std::wstring target, link;
        bool directory;
    };
    // Plants the links; the reason why it cannot, or empty when it did. Links are not
    // planted under wine, whose DeleteFileW and RemoveDirectoryW act on a link's target;
    // on Windows itself creating them may need a privilege.
    static std::string PlantLinks(const std::vector<Link>& links) {
        if (zyltest::RunningUnderWine())
            return "wine deletes a link's target where Windows deletes the link";
        std::string why;
        for (const Link& l : links)
            if (!zyltest::MakeLink(l.target, l.link, l.directory, &why))
                return "cannot make a link here: " + why;
        return "";
    }

    ZYLFileHandler handler;
};

TEST_F(DeleteDirectoryTest, ATreeGoesWhicheverWayThePathEnds) {
    const wchar_t* const endings[] = {L"", L"/", L"\\"};
    for (const wchar_t* ending : endings) {
        SCOPED_TRACE("ending \"" + zyltest::Show(ending) + "\"");
        MakeTree(L"tree");
        WriteFile(L"beside.txt");
        EXPECT_TRUE(Delete(At(L"tree") + ending));
        EXPECT_FALSE(Exists(L"tree"));
        EXPECT_EQ(Names(L""), std::vector<std::wstring>{L"beside.txt"});
    }
}

TEST_F(DeleteDirectoryTest, APathThatNamesNoDirectoryDeletesNothing) {
    WriteFile(L"file", "kept");
    MakeTree(L"tree");
    EXPECT_FALSE(Delete(At(L"missing")));
    EXPECT_FALSE(Delete(At(L"missing/")));
    EXPECT_FALSE(Delete(At(L"file")));
    EXPECT_FALSE(Delete(At(L"file/")));
    EXPECT_EQ(ReadFile(L"file"), "kept");
    EXPECT_TRUE(Exists(L"tree/a/b/c/three.txt"));
}

TEST_F(DeleteDirectoryTest, AnEmptyPathDeletesNothing) {
    // "" + "/*" would name the file-system root; an empty path names no directory at all.
    MakeTree(L"tree");
    EXPECT_FALSE(Delete(L""));
    EXPECT_TRUE(Exists(L"tree/a/b/c/three.txt"));
}

// A handler whose DelFile refuses one file, as a file in use or a protected file does;
// it records every path that reaches DelFile and DeleteDirectory.
class RefusingHandler : public ZYLFileHandler {
public:
    explicit RefusingHandler(std::wstring refused) : mRefused(std::move(refused)) {}
    bool DelFile(const KString& path) override {
        files.insert(path.ToChars());
        return path != mRefused.c_str() && ZYLFileHandler::DelFile(path);
    }
    bool DeleteDirectory(const KString& path) override {
        directories.insert(path.ToChars());
        return ZYLFileHandler::DeleteDirectory(path);
    }
    std::set<std::wstring> files;
    std::set<std::wstring> directories;

private:
    std::wstring mRefused;
};

TEST_F(DeleteDirectoryTest, AFileThatStaysKeepsItsDirectoriesAndTheWalkGoesOn) {
    MakeTree(L"tree");
    RefusingHandler refusing(At(L"tree/a/b/two.txt"));
    EXPECT_FALSE(refusing.DeleteDirectory(KString(At(L"tree").c_str())));
    // The refused file and every directory above it remain; everything else is gone.
    EXPECT_EQ(Names(L"tree"), std::vector<std::wstring>{L"a"});
    EXPECT_EQ(Names(L"tree/a"), std::vector<std::wstring>{L"b"});
    EXPECT_EQ(Names(L"tree/a/b"), std::vector<std::wstring>{L"two.txt"});
    // Every entry reached the handler's own operations, with its full path.
    std::set<std::wstring> files = {At(L"tree/top.txt"), At(L"tree/.hidden"), At(L"tree/a/one.txt"),
                                    At(L"tree/a/b/two.txt"), At(L"tree/a/b/c/three.txt")};
    std::set<std::wstring> directories = {At(L"tree"), At(L"tree/a"), At(L"tree/a/b"),
                                          At(L"tree/a/b/c"), At(L"tree/empty")};
    EXPECT_EQ(refusing.files, files);
    EXPECT_EQ(refusing.directories, directories);
}

TEST_F(DeleteDirectoryTest, LinksAreRemovedAsLinksAndNothingOutsideGoes) {
    WriteFile(L"outside/kept.txt", "outside");
    WriteFile(L"outside/sub/deep.txt", "deep");
    WriteFile(L"lone.txt", "lone");
    MakeTree(L"tree");
    std::string why = PlantLinks({
        {At(L"outside"), At(L"tree/to-outside"), true},
        {At(L"outside"), At(L"tree/a/b/deep-to-outside"), true},
        {At(L"lone.txt"), At(L"tree/to-file"), false},
        {At(L"tree/no-such-entry"), At(L"tree/dangling"), false},
        {Root(), At(L"tree/a/to-parent"), true},
    });
    if (!why.empty())
        GTEST_SKIP() << why;

    EXPECT_TRUE(Delete(At(L"tree")));
    EXPECT_FALSE(Exists(L"tree"));
    EXPECT_EQ(ReadFile(L"outside/kept.txt"), "outside");
    EXPECT_EQ(ReadFile(L"outside/sub/deep.txt"), "deep");
    EXPECT_EQ(ReadFile(L"lone.txt"), "lone");
    EXPECT_EQ(Names(L""), (std::vector<std::wstring>{L"lone.txt", L"outside"}));
}

TEST_F(DeleteDirectoryTest, APathThatIsALinkLosesTheLinkAlone) {
    WriteFile(L"outside/kept.txt", "outside");
    const wchar_t* const endings[] = {L"", L"/"};
    for (const wchar_t* ending : endings) {
        SCOPED_TRACE("ending \"" + zyltest::Show(ending) + "\"");
        std::string why = PlantLinks({{At(L"outside"), At(L"link"), true}});
        if (!why.empty())
            GTEST_SKIP() << why;
        EXPECT_TRUE(Delete(At(L"link") + ending));
        EXPECT_FALSE(Exists(L"link"));
        EXPECT_EQ(ReadFile(L"outside/kept.txt"), "outside");
    }
}

// A file that another program holds open without sharing its deletion (Windows' sharing
// rules): a hold that ends a moment later is waited for and the tree goes; a hold for good
// keeps the file and its directories, and the delete gives up (within about a second; not
// timed here). So for the base class's tree delete and for a derived handler's walk, whose
// DelFile reaches the file relative to its open directory. The race is real: a round counts
// only when the delete began while the file was still held. POSIX has no open that keeps
// others out.
TEST_F(DeleteDirectoryTest, AFileHeldOpenByAnotherIsWaitedForAMoment) {
    struct Case {
        const char* what;
        bool released; // the holder lets go 50 ms after the delete began
        bool derived;  // through a derived handler's walk
    };
    const Case cases[] = {
        {"released 50 ms later", true, false},
        {"held for good", false, false},
        {"released 50 ms later, a derived handler", true, true},
        {"held for good, a derived handler", false, true},
    };
    zyltest::PassingHandler passing;
    for (const Case& c : cases) {
        ZYLFileHandler& deleting = c.derived ? passing : handler;
        SCOPED_TRACE(c.what);
        bool shown = false;
        for (int round = 0; round < 5 && !shown; ++round) {
            WriteFile(L"beside.txt", "sentinel");
            WriteFile(L"tree/sub/held.txt", "held");
            WriteFile(L"tree/other.txt", "other");
            auto held =
                std::make_unique<zyltest::ExclusiveOpen>(fs::path(At(L"tree/sub/held.txt")));
            if (!held->Holding())
                GTEST_SKIP() << held->Why();
            std::atomic<bool> released{false};
            std::thread holder;
            if (c.released)
                holder = std::thread([&held, &released] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    held.reset();
                    released = true;
                });
            bool heldAtStart = !released;
            bool deleted = deleting.DeleteDirectory(KString(At(L"tree").c_str()));
            if (holder.joinable())
                holder.join();
            held.reset();
            EXPECT_EQ(ReadFile(L"beside.txt"), "sentinel");
            if (!heldAtStart) {
                fs::remove_all(fs::path(At(L"tree")));
                continue; // the holder let go before the delete began: another round
            }
            shown = true;
            EXPECT_EQ(deleted, c.released);
            EXPECT_EQ(Exists(L"tree"), !c.released);
            if (!c.released) {
                EXPECT_EQ(ReadFile(L"tree/sub/held.txt"), "held");
            }
            fs::remove_all(fs::path(At(L"tree")));
        }
        if (!shown)
            GTEST_SKIP() << "the holder let go before the delete began in every round";
    }
}

} // namespace
