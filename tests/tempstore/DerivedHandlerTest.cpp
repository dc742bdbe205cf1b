// What a derived handler sees of the tree delete and the sweep, one row a case: which of
// its FindFiles, DeleteDirectory and DelFile are called with which paths, and that nothing
// it does or passes on leads a deletion out of the tree or the sweep root.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "filehandler/FileSystemSupport.h"
#include "support/AccountRun.h"
#include "support/Faults.h"
#include "support/Wine.h"
#include "tempstore/TempStoreFixture.h"

namespace zyltest {
namespace {

namespace fs = std::filesystem;
using ZYL::Devices::Sys;
using ZYL::Devices::ZYLFileHandler;

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// The last component of a path, "/" and "\" alike.
std::wstring LastName(const std::wstring& path) {
    std::size_t cut = path.find_last_of(L"/\\");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// A derived handler that logs and counts its calls of FindFiles, DeleteDirectory and DelFile
// and passes each on to the base operation, unless a row asks it to do otherwise: keep a
// directory (its DeleteDirectory refuses it), list names that are not there, list a marker
// in a directory, or act on the file system before it passes a DeleteDirectory on.
class RecordingHandler : public ZYLFileHandler {
public:
    void FindFiles(const KString& directory, ListOfStrings& names, bool directories) override {
        log.push_back(L"FindFiles " + std::wstring(directory.ToChars()) +
                      (directories ? L" directories" : L" files"));
        ZYLFileHandler::FindFiles(directory, names, directories);
        if (directories)
            for (const std::wstring& name : addedNames)
                names.Add(KString(name.c_str()));
        if (!directories && LastName(directory.ToChars()) == markerListedIn)
            names.Add(KString(L"wip"));
    }
    bool DeleteDirectory(const KString& path) override {
        std::wstring text = path.ToChars();
        log.push_back(L"DeleteDirectory " + text);
        if (pinned.count(LastName(text)))
            return false;
        if (beforeDeleteDirectory)
            beforeDeleteDirectory(text);
        return ZYLFileHandler::DeleteDirectory(path);
    }
    bool DelFile(const KString& path) override {
        log.push_back(L"DelFile " + std::wstring(path.ToChars()));
        return ZYLFileHandler::DelFile(path);
    }

    // The calls of one operation, each as "Operation path".
    std::vector<std::wstring> Calls(const std::wstring& operation) const {
        std::vector<std::wstring> calls;
        for (const std::wstring& entry : log)
            if (entry.compare(0, operation.size() + 1, operation + L" ") == 0)
                calls.push_back(entry);
        return calls;
    }
    bool Called(const std::wstring& call) const {
        return std::find(log.begin(), log.end(), call) != log.end();
    }

    std::vector<std::wstring> log;
    std::set<std::wstring> pinned;        // directories (by name) that DeleteDirectory keeps
    std::vector<std::wstring> addedNames; // listed in every listing of directories
    std::wstring markerListedIn;          // a directory (by name) whose files list "wip"
    std::function<void(const std::wstring& path)> beforeDeleteDirectory;
};

class DerivedHandlerTest : public TempStoreTest {
public:
    // What the rows of the table use.
    using ScratchTest::At;
    using ScratchTest::Exists;
    using ScratchTest::KAt;
    using ScratchTest::ReadFile;
    using TempStoreTest::PlantAbandoned;
    using TempStoreTest::SweepRoot;
    using TempStoreTest::TempRoot;

    void TearDown() override {
        Sys::InstallFileHandler(nullptr);
        TempStoreTest::TearDown();
    }
    std::wstring Sweep(const std::wstring& name) const { return TempRoot() + L"zyl/" + name; }
    void Write(const fs::path& file, const std::string& content = "kept") const {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }
    std::string Read(const fs::path& file) const {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

struct Row {
    const char* label;
    // Why the platform cannot show the case; null where it can.
    const char* (*unshown)();
    std::function<void(DerivedHandlerTest&, RecordingHandler&)> run;
};

const char* Shown() {
    return nullptr;
}
const char* NeedsLinks() {
    return RunningUnderWine() ? "wine deletes a link's target where Windows deletes the link"
                              : nullptr;
}

TEST_F(DerivedHandlerTest, EachCaseGivesTheCallsThatTheReferenceNames) {
    const Row rows[] = {
        {"the tree delete calls DeleteDirectory for a link to a directory, which goes alone",
         NeedsLinks,
         [](DerivedHandlerTest& t, RecordingHandler& handler) {
             t.Write(t.At(L"outside/kept.txt"));
             t.Write(t.At(L"tree/a/one.txt"));
             std::string why;
             if (!MakeLink(t.At(L"outside"), t.At(L"tree/to-outside"), true, &why))
                 GTEST_SKIP() << "cannot make a link here: " << why;
             EXPECT_TRUE(handler.DeleteDirectory(t.KAt(L"tree")));
             EXPECT_FALSE(t.Exists(L"tree"));
             EXPECT_EQ(t.ReadFile(L"outside/kept.txt"), "kept");
             EXPECT_TRUE(handler.Called(L"DeleteDirectory " + t.At(L"tree/to-outside")));
             EXPECT_FALSE(handler.Called(L"DelFile " + t.At(L"tree/to-outside")));
             std::vector<std::wstring> files = {L"DelFile " + t.At(L"tree/a/one.txt")};
             EXPECT_EQ(handler.Calls(L"DelFile"), files);
         }},
        {"the sweep lists through FindFiles and deletes through DeleteDirectory and DelFile", Shown,
         [](DerivedHandlerTest& t, RecordingHandler& handler) {
             std::wstring own = Take(handler.GetActivatedTempDir());
             Backdate(FsPath(own));
             t.PlantAbandoned(L"gone", {L"x.txt", L"sub/y.txt"});
             handler.log.clear();
             handler.ClearTempDirectory();
             EXPECT_FALSE(fs::exists(t.SweepRoot() / L"gone"));
             EXPECT_TRUE(fs::exists(FsPath(own + L"wip")));
             EXPECT_TRUE(handler.Called(L"FindFiles " + t.TempRoot() + L"zyl directories"));
             EXPECT_TRUE(handler.Called(L"FindFiles " + t.Sweep(L"gone") + L" files"));
             std::vector<std::wstring> directories = {
                 L"DeleteDirectory " + t.Sweep(L"gone"),
                 L"DeleteDirectory " + t.Sweep(L"gone/sub"),
             };
             EXPECT_EQ(handler.Calls(L"DeleteDirectory"), directories);
             std::vector<std::wstring> files = {L"DelFile " + t.Sweep(L"gone/sub/y.txt"),
                                                L"DelFile " + t.Sweep(L"gone/x.txt")};
             std::vector<std::wstring> calls = handler.Calls(L"DelFile");
             std::sort(calls.begin(), calls.end());
             EXPECT_EQ(calls, files);
         }},
        {"a directory that the handler's DeleteDirectory keeps stays whole", Shown,
         [](DerivedHandlerTest& t, RecordingHandler& handler) {
             t.PlantAbandoned(L"pinned", {L"x.txt"});
             t.PlantAbandoned(L"gone", {L"x.txt"});
             handler.pinned.insert(L"pinned");
             handler.ClearTempDirectory();
             EXPECT_TRUE(fs::exists(t.SweepRoot() / L"pinned" / L"x.txt"));
             EXPECT_FALSE(fs::exists(t.SweepRoot() / L"gone"));
             EXPECT_TRUE(handler.Called(L"DeleteDirectory " + t.Sweep(L"pinned")));
         }},
        {"a marker that the handler lists in a directory keeps it", Shown,
         [](DerivedHandlerTest& t, RecordingHandler& handler) {
             t.PlantAbandoned(L"marked", {L"x.txt"});
             handler.markerListedIn = L"marked";
             handler.ClearTempDirectory();
             EXPECT_TRUE(fs::exists(t.SweepRoot() / L"marked" / L"x.txt"));
             EXPECT_TRUE(handler.Calls(L"DeleteDirectory").empty());
         }},
        {"names that the handler lists and the sweep root does not are never claimed", Shown,
         [](DerivedHandlerTest& t, RecordingHandler& handler) {
             // Abandoned-looking directories of the user's outside the sweep root, which a
             // name read as a path would reach.
             fs::path beside = FsPath(t.TempRoot()) / L"beside";
             fs::create_directories(beside);
             t.Write(beside / L"kept.txt");
             Backdate(beside);
             t.Write(FsPath(t.At(L"S/kept.txt")));
             Backdate(FsPath(t.At(L"S")));
             t.PlantAbandoned(L"gone");
             handler.addedNames = {L"../beside", L"gone/../../beside", L"..\\..\\S", L"missing",
                                   L""};
             handler.ClearTempDirectory();
             EXPECT_EQ(t.Read(beside / L"kept.txt"), "kept");
             EXPECT_EQ(t.ReadFile(L"S/kept.txt"), "kept");
             EXPECT_FALSE(fs::exists(t.SweepRoot() / L"gone"));
             std::vector<std::wstring> directories = {L"DeleteDirectory " + t.Sweep(L"gone")};
             EXPECT_EQ(handler.Calls(L"DeleteDirectory"), directories);
         }},
        {"a link in the sweep root that the listing shows as a directory is never claimed",
         NeedsLinks,
         [](DerivedHandlerTest& t, RecordingHandler& handler) {
             t.Write(FsPath(t.At(L"outside/kept.txt")));
             Backdate(FsPath(t.At(L"outside")));
             fs::create_directories(t.SweepRoot());
             std::string why;
             if (!MakeLink(t.At(L"outside"), t.Sweep(L"link"), true, &why))
                 GTEST_SKIP() << "cannot make a link here: " << why;
             handler.ClearTempDirectory();
             EXPECT_EQ(t.ReadFile(L"outside/kept.txt"), "kept");
             EXPECT_TRUE(fs::is_symlink(t.SweepRoot() / L"link"));
             EXPECT_TRUE(handler.Calls(L"DeleteDirectory").empty());
         }},
        {"a claimed directory swapped for another before the handler passes its path on", Shown,
         [](DerivedHandlerTest& t, RecordingHandler& handler) {
             t.PlantAbandoned(L"victim", {L"x.txt"});
             fs::path moved = FsPath(t.At(L"moved"));
             handler.beforeDeleteDirectory = [&](const std::wstring& path) {
                 if (path != t.Sweep(L"victim"))
                     return;
                 fs::rename(t.SweepRoot() / L"victim", moved);
                 t.Write(t.SweepRoot() / L"victim" / L"x.txt", "another's");
             };
             handler.ClearTempDirectory();
             // The directory that was claimed is the one that went, wherever it lay by then;
             // the one under its name since stays whole. (Wine lists a directory renamed
             // while it is open no more through its handle: there it stays whole too.)
             EXPECT_EQ(t.Read(t.SweepRoot() / L"victim" / L"x.txt"), "another's");
             if (!RunningUnderWine()) {
                 EXPECT_FALSE(fs::exists(moved / L"x.txt"));
             }
         }},
        {"a claimed directory swapped for a link to a sentinel before the path is passed on",
         NeedsLinks,
         [](DerivedHandlerTest& t, RecordingHandler& handler) {
             MakeSentinel(FsPath(t.At(L"sentinel")));
             t.PlantAbandoned(L"victim", {L"x.txt"});
             std::string why;
             if (!MakeLink(t.At(L"sentinel"), t.At(L"probe"), true, &why))
                 GTEST_SKIP() << "cannot make a link here: " << why;
             fs::remove(FsPath(t.At(L"probe")));
             fs::path moved = FsPath(t.At(L"moved"));
             handler.beforeDeleteDirectory = [&](const std::wstring& path) {
                 if (path != t.Sweep(L"victim"))
                     return;
                 fs::rename(t.SweepRoot() / L"victim", moved);
                 std::string ignored;
                 MakeLink(t.At(L"sentinel"), t.Sweep(L"victim"), true, &ignored);
             };
             handler.ClearTempDirectory();
             EXPECT_EQ(FilesIn(FsPath(t.At(L"sentinel"))), kSentinelFiles);
             EXPECT_FALSE(fs::exists(moved / L"x.txt"));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        if (const char* why = row.unshown()) {
            std::printf("%s: not shown here: %s\n", row.label, why);
            continue;
        }
        {
            // Gone, with its activated directory and marker, before the scratch is cleared.
            RecordingHandler handler;
            Sys::InstallFileHandler(&handler);
            row.run(*this, handler);
            Sys::InstallFileHandler(nullptr);
        }
        std::error_code error;
        for (const wchar_t* name : {L"tree", L"outside", L"S", L"sentinel", L"moved", L"probe"})
            fs::remove_all(FsPath(At(name)), error);
        fs::remove_all(SweepRoot(), error);
        fs::remove_all(FsPath(TempRoot()) / L"beside", error);
    }
}

// A directory in the tree that its owner may remove but not list: as rm does, the walk
// removes it when it is empty, and keeps it, with false, when it is not; a derived handler
// gets its DeleteDirectory call for it as for any other directory. Shown as an ordinary
// user, since the administrator lists every directory.
struct UnlistableCase {
    const char* label;
    fs::perms mode;
    bool full;
    bool derived;
};

struct UnlistableRun {
    std::wstring tree;
    std::wstring locked;
    bool derived;
    // Bit 0: the delete gave true; bit 1: DeleteDirectory was called for the directory.
    static int Work(void* self) {
        auto* run = static_cast<UnlistableRun*>(self);
        RecordingHandler recording;
        ZYLFileHandler plain;
        ZYLFileHandler& handler = run->derived ? recording : plain;
        int result = handler.DeleteDirectory(KString(run->tree.c_str())) ? 1 : 0;
        if (recording.Called(L"DeleteDirectory " + run->locked))
            result |= 2;
        return result;
    }
};

TEST_F(DerivedHandlerTest, ADirectoryThatCannotBeListedGoesWhenEmptyAsRmTakesIt) {
    if (kWindows)
        GTEST_SKIP() << "wine keeps no permission that refuses a listing to its owner: the "
                        "Windows walk deletes an entry that it cannot open for listing as "
                        "itself, which only an empty directory allows";
    std::optional<Owner> nobody = OtherAccount();
    if (!RunningAsAdministrator() || !nobody)
        GTEST_SKIP() << "needs root and a second account to show an ordinary user's view";
    const fs::perms unreadable = fs::perms::owner_write | fs::perms::owner_exec |
                                 fs::perms::group_write | fs::perms::group_exec |
                                 fs::perms::others_write | fs::perms::others_exec;
    const UnlistableCase rows[] = {
        {"an empty directory of mode 0, by a derived handler", fs::perms::none, false, true},
        {"an empty directory of mode 0333, by a derived handler", unreadable, false, true},
        {"a full directory of mode 0, by a derived handler", fs::perms::none, true, true},
        {"an empty directory of mode 0, by the base handler", fs::perms::none, false, false},
        {"an empty directory of mode 0333, by the base handler", unreadable, false, false},
        {"a full directory of mode 0333, by the base handler", unreadable, true, false},
    };
    for (const UnlistableCase& row : rows) {
        SCOPED_TRACE(row.label);
        // A scratch directory of the ordinary user's, with a sentinel beside the tree.
        fs::path owned = FsPath(At(L"owned"));
        fs::path tree = owned / "tree", locked = tree / "locked";
        Write(tree / "a" / "one.txt");
        Write(tree / "top.txt");
        fs::create_directories(locked);
        if (row.full)
            Write(locked / "inner.txt");
        MakeSentinel(owned / "sentinel");
        std::string why;
        ASSERT_TRUE(SetOwner(owned, *nobody, &why)) << why;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(owned))
            ASSERT_TRUE(SetOwner(entry.path(), *nobody, &why)) << why;
        fs::permissions(locked, row.mode);
        UnlistableRun run{tree.generic_wstring(), locked.generic_wstring(), row.derived};
        int result = RunAsAccount(
            *nobody, [&run] { return UnlistableRun::Work(&run); }, &why);
        ASSERT_GE(result, 0) << why;
        EXPECT_EQ((result & 1) != 0, !row.full) << "the delete's result";
        if (row.derived) {
            EXPECT_TRUE(result & 2) << "DeleteDirectory was called for the directory";
        }
        EXPECT_EQ(fs::exists(locked), row.full);
        EXPECT_EQ(fs::exists(tree), row.full);
        EXPECT_FALSE(fs::exists(tree / "a"));
        EXPECT_FALSE(fs::exists(tree / "top.txt"));
        EXPECT_EQ(FilesIn(owned / "sentinel"), kSentinelFiles);
        std::error_code error;
        fs::permissions(locked, fs::perms::owner_all, error);
        fs::remove_all(owned, error);
    }
}

} // namespace
} // namespace zyltest
