// The sweep of abandoned activated directories.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>

#include "support/PassingHandler.h"
#include "support/SystemNames.h"
#include "tempstore/TempStoreFixture.h"
#include "zyl/platform/FileTimes.h"
#include "zyl/platform/TempStorage.h"

namespace zyltest {
namespace {

namespace fs = std::filesystem;
using ZYL::Devices::Sys;
using ZYL::Devices::ZYLFileHandler;
using ZYL::Objects::KString;

// Each sweep test runs with the base handler and with a derived one that passes every path
// on.
class SweepTest : public TempStoreTest, public ::testing::WithParamInterface<bool> {
protected:
    std::unique_ptr<ZYLFileHandler> NewHandler() const {
        if (GetParam())
            return std::make_unique<PassingHandler>();
        return std::make_unique<ZYLFileHandler>();
    }
};

INSTANTIATE_TEST_SUITE_P(Handlers, SweepTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Derived" : "Base";
                         });

#ifdef _WIN32
constexpr bool kStaleMarkerProtects = true; // a marker file exists only while it is open
#else
constexpr bool kStaleMarkerProtects = false; // a marker protects only while it is locked
#endif

TEST_P(SweepTest, KeepsLiveDirectoriesAndDeletesAbandonedOnesWithTheirContent) {
    auto ownHandler = NewHandler();
    ZYLFileHandler& own = *ownHandler;
    Sys::InstallFileHandler(&own);
    auto otherHandler = NewHandler();
    ZYLFileHandler& other = *otherHandler;
    std::wstring ownDirectory = Take(own.GetActivatedTempDir());
    KString ownFile;
    ASSERT_TRUE(own.TempFileName(ownFile));
    std::wstring otherDirectory = Take(other.GetActivatedTempDir());
    Backdate(FsPath(ownDirectory));
    Backdate(FsPath(otherDirectory));

    // A live owner elsewhere, its marker held open as a handler holds it.
    fs::path held = PlantAbandoned(L"held");
    std::FILE* heldMarker = ZYL::OS::wfopen((held / L"wip").wstring().c_str(), L"wD");
    ASSERT_NE(heldMarker, nullptr);
    Backdate(held);

    PlantAbandoned(L"empty");
    PlantAbandoned(L"tree", {L"x.txt", L"a/b/c.txt", L"a/d.txt"});
    PlantAbandoned(L"wip-is-a-directory", {L"wip/inside.txt"});
    PlantAbandoned(L"stale-marker", {L"wip"});      // left by an owner that was killed
    fs::create_directories(SweepRoot() / L"young"); // within the grace period
    std::ofstream(SweepRoot() / L"loose.txt") << "a file in the sweep root";

    own.ClearTempDirectory();

    struct Row {
        std::wstring name;
        bool kept;
    };
    const Row rows[] = {
        {LastStep(ownDirectory), true},
        {LastStep(otherDirectory), true},
        {L"held", true},
        {L"young", true},
        {L"loose.txt", true},
        {L"empty", false},
        {L"tree", false},
        {L"wip-is-a-directory", false},
        {L"stale-marker", kStaleMarkerProtects},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Show(row.name));
        EXPECT_EQ(fs::exists(SweepRoot() / row.name), row.kept);
    }
    EXPECT_TRUE(fs::is_regular_file(FsPath(ownFile.ToChars())));
    EXPECT_TRUE(fs::is_regular_file(FsPath(ownDirectory + L"wip")));
    std::fclose(heldMarker);
}

// A sweep comes upon a directory whose owner has begun to clear it (the marker's name is
// gone, the directory not yet) and claims it; before its delete runs, the owner finishes
// and activates again within the same second. The owner's new directory must not be the
// name that the sweep is about to delete. The sweep's steps are taken here one by one, as
// ClearTempDirectory takes them, so that the owner can act between the claim and the delete.
TEST_P(SweepTest, AnOwnersNextDirectoryEscapesASweepOfItsLastOne) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto ownerHandler = NewHandler();
        ZYLFileHandler& owner = *ownerHandler;
        Sys::InstallFileHandler(&owner);
        std::int64_t second = zyl::platform::CalendarTimeSeconds();
        std::wstring left = Take(owner.GetActivatedTempDir());
        // What the owner's Clear does first; the marker stays open.
        std::error_code error;
        fs::remove(FsPath(left + L"wip"), error);
        if (fs::exists(FsPath(left + L"wip"))) {
            Sys::InstallFileHandler(nullptr);
            GTEST_SKIP() << "an open marker keeps its name until it is closed here: no sweep "
                            "comes upon a directory that its owner is clearing";
        }
        Backdate(FsPath(left));

        zyl::platform::StorageDirectory tempRoot;
        zyl::platform::StorageDirectory sweepRoot;
        ASSERT_TRUE(tempRoot.OpenTempRoot(TempRoot().c_str()));
        ASSERT_EQ(sweepRoot.OpenRoot(tempRoot, L"zyl", false), zyl::platform::RootProblem::None);
        std::wstring name = LastStep(left);
        zyl::platform::SweepClaim claim;
        ASSERT_TRUE(claim.Take(sweepRoot, name.c_str(), L"wip"))
            << "the sweep left the cleared directory alone";
        owner.Clear();
        std::wstring made = Take(owner.GetActivatedTempDir());
        KString file;
        EXPECT_TRUE(owner.TempFileName(file));
        claim.Delete(sweepRoot, name.c_str());
        if (zyl::platform::CalendarTimeSeconds() == second) {
            EXPECT_TRUE(fs::is_regular_file(FsPath(made + L"wip"))) << Show(made);
            EXPECT_TRUE(fs::is_regular_file(FsPath(file.ToChars()))) << Show(made);
            EXPECT_FALSE(fs::exists(FsPath(left))) << Show(left);
            Sys::InstallFileHandler(nullptr);
            return;
        }
        Sys::InstallFileHandler(nullptr);
    }
    GTEST_SKIP() << "no attempt ran within one second";
}

// Names that the file system holds come back from the listing as texts that name them: an
// abandoned directory goes whatever its name and the names in it, a live one stays whole,
// and a name that reads like a way out ("..\S", "\..") leads nowhere outside.
TEST_P(SweepTest, AbandonedDirectoriesGoWhateverTheirNamesAndNothingElseDoes) {
    auto ownHandler = NewHandler();
    ZYLFileHandler& own = *ownHandler;
    Sys::InstallFileHandler(&own);
    std::wstring ownDirectory = Take(own.GetActivatedTempDir());
    const std::vector<const SystemName*> names = NamesThisPlatformHolds();
    for (const SystemName* name : names)
        std::ofstream(FsPath(ownDirectory) / NativeName(*name)) << "live";
    Backdate(FsPath(ownDirectory));
    fs::path sentinel = FsPath(TempRoot()) / "S" / "f1";
    fs::create_directories(sentinel.parent_path());
    std::ofstream(sentinel) << "sentinel";

    std::int64_t past = zyl::platform::CalendarTimeSeconds() - 3600;
    for (const SystemName* name : names) {
        fs::path directory = SweepRoot() / NativeName(*name);
        fs::create_directories(directory / "sub");
        for (const SystemName* inner : names) {
            std::ofstream(directory / NativeName(*inner)) << "abandoned";
            std::ofstream(directory / "sub" / NativeName(*inner)) << "abandoned";
        }
        // Backdated by its listed text, the one name for it that every platform takes.
        std::wstring text = TempRoot() + L"zyl/" + name->text;
        EXPECT_TRUE(zyl::platform::SetLastWriteTime(text.c_str(), past)) << name->label;
    }

    own.ClearTempDirectory();

    for (const SystemName* name : names) {
        EXPECT_FALSE(fs::exists(SweepRoot() / NativeName(*name))) << name->label;
        EXPECT_TRUE(fs::is_regular_file(FsPath(ownDirectory) / NativeName(*name))) << name->label;
    }
    EXPECT_TRUE(fs::is_regular_file(FsPath(ownDirectory + L"wip")));
    std::ifstream kept(sentinel);
    std::string content((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "sentinel");
}

TEST_P(SweepTest, AMissingSweepRootIsLeftMissing) {
    ProbeHandler handler;
    Sys::InstallFileHandler(&handler);
    int errors = ZYL::Objects::ObjModel::ErrorCount();
    handler.ClearTempDirectory();
    EXPECT_FALSE(fs::exists(SweepRoot()));
    EXPECT_TRUE(handler.Calls("DeleteDirectory").empty());
    EXPECT_EQ(ZYL::Objects::ObjModel::ErrorCount(), errors) << "a missing root is no fault";
}

TEST_P(SweepTest, LeavesTheDirectoriesOfOtherUsersAlone) {
#ifdef _WIN32
    GTEST_SKIP() << "the owner test is the POSIX sweep's; Windows keeps temp roots per user";
#else
    fs::path foreign = PlantAbandoned(L"foreign", {L"theirs.txt"});
    std::string command = "chown -R 65534 '" + foreign.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        GTEST_SKIP() << "cannot give a directory to another user (the tests do not run as root)";
    Backdate(foreign);
    auto made = NewHandler();
    ZYLFileHandler& handler = *made;
    Sys::InstallFileHandler(&handler);
    handler.ClearTempDirectory();
    EXPECT_TRUE(fs::exists(foreign / L"theirs.txt"));
#endif
}

TEST_P(SweepTest, LeavesALinkInTheSweepRootAndWhatItLeadsTo) {
#ifdef _WIN32
    GTEST_SKIP() << "links are planted on POSIX only: under wine a link acts as its target";
#else
    WriteFile(L"outside/keep.txt", "keep");
    fs::create_directories(SweepRoot());
    fs::create_directory_symlink(FsPath(At(L"outside")), SweepRoot() / L"link");
    auto made = NewHandler();
    ZYLFileHandler& handler = *made;
    Sys::InstallFileHandler(&handler);
    handler.ClearTempDirectory();
    EXPECT_EQ(ReadFile(L"outside/keep.txt"), "keep");
    EXPECT_TRUE(fs::is_symlink(SweepRoot() / L"link"));
#endif
}

// A marker stream removes its file at close only while the path still names it.
TEST_P(SweepTest, AClosedMarkerLeavesAFileThatTookItsName) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows keeps the name of an open delete-on-close file until it is closed";
#else
    std::wstring marker = At(L"wip");
    std::FILE* stream = ZYL::OS::wfopen(marker.c_str(), L"wD");
    ASSERT_NE(stream, nullptr);
    fs::remove(FsPath(marker));
    WriteFile(L"wip", "another owner's");
    std::fclose(stream);
    EXPECT_EQ(ReadFile(L"wip"), "another owner's");
#endif
}

} // namespace
} // namespace zyltest
