// The activated directory: its making, re-validation, naming and marker.
#include <cstdlib>
#include <set>
#include <string>

#include "support/Wine.h"
#include "tempstore/AccessRules.h"
#include "tempstore/TempStoreFixture.h"
#include "zyl/platform/TempStorage.h"

namespace zyltest {
namespace {

namespace fs = std::filesystem;
using ZYL::Devices::Sys;
using ZYL::Objects::KString;

class ActivationTest : public TempStoreTest {};

bool IsDigits(const std::wstring& text) {
    return !text.empty() && text.find_first_not_of(L"0123456789") == std::wstring::npos;
}

bool HasMarkerFile(const std::wstring& directory) {
    return fs::is_regular_file(FsPath(directory + L"wip"));
}

TEST_F(ActivationTest, FirstCallMakesTheDirectoryAndMarkerAndTheNextUsesThemAgain) {
    ProbeHandler handler;
    Sys::InstallFileHandler(&handler);

    std::wstring first = Take(handler.GetActivatedTempDir());
    // The layout as built: temp root, "\zyl\" on Windows and "zyl/" on POSIX (where a
    // built path holds "/" alone, once between names), the random value and the process id
    // run together, and the "/" that the stored path ends with.
#ifdef _WIN32
    std::wstring parent = TempRoot() + L"\\zyl\\";
#else
    std::wstring parent = TempRoot() + L"zyl/";
    EXPECT_EQ(first.find(L"//"), std::wstring::npos) << Show(first);
    EXPECT_EQ(first.find(L'\\'), std::wstring::npos) << Show(first);
#endif
    ASSERT_EQ(first.compare(0, parent.size(), parent), 0) << Show(first);
    ASSERT_EQ(first.back(), L'/');
    std::wstring name = LastStep(first);
    std::wstring processId = std::to_wstring(zyl::platform::CurrentProcessId());
    EXPECT_TRUE(IsDigits(name)) << Show(name);
    EXPECT_GT(name.size(), processId.size());
    EXPECT_EQ(name.substr(name.size() - processId.size()), processId);
    EXPECT_TRUE(fs::is_directory(FsPath(first)));
    EXPECT_TRUE(HasMarkerFile(first));
    EXPECT_EQ(SweepRootNames(), std::vector<std::wstring>{name});
    // The first call asks for the activated directory; its parents follow as needed.
    std::vector<std::string> made = handler.Calls("MakeDirectory");
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made[0], "probe:MakeDirectory " + Show(first.substr(0, first.size() - 1)));

    handler.log.clear();
    EXPECT_EQ(Take(handler.GetActivatedTempDir()), first);
    EXPECT_EQ(handler.Calls("IsDirectory").size(), 1u);
    EXPECT_TRUE(handler.Calls("MakeDirectory").empty());
    EXPECT_TRUE(handler.Calls("TempDirectory").empty());
    EXPECT_EQ(SweepRootNames(), std::vector<std::wstring>{name});
}

// POSIX: mode 0700. Windows: access rules for the user, the local system and the
// Administrators group alone, whatever the temp root passes on.
TEST_F(ActivationTest, TheActivatedDirectoryIsTheOwnersAlone) {
    ZYL::Devices::ZYLFileHandler handler;
    Sys::InstallFileHandler(&handler);
    std::wstring directory = Take(handler.GetActivatedTempDir());
    EXPECT_EQ(OthersWhoMayReach(FsPath(directory)), "");
#ifndef _WIN32
    EXPECT_EQ(fs::status(FsPath(directory)).permissions(), fs::perms::owner_all);
#endif
}

TEST_F(ActivationTest, ADirectoryDeletedFromOutsideIsReplaced) {
    ProbeHandler handler;
    Sys::InstallFileHandler(&handler);
    std::wstring first = Take(handler.GetActivatedTempDir());
    std::error_code error;
    fs::remove_all(FsPath(first), error);
    if (error || fs::exists(FsPath(first)))
        GTEST_SKIP() << "the platform keeps a directory while a file in it is open";

    // A new activation; within the same second it draws the same name, which is free again.
    handler.log.clear();
    std::wstring second = Take(handler.GetActivatedTempDir());
    EXPECT_FALSE(handler.Calls("MakeDirectory").empty());
    EXPECT_TRUE(fs::is_directory(FsPath(second)));
    EXPECT_TRUE(HasMarkerFile(second));
}

TEST_F(ActivationTest, ADirectoryMovedFromOutsideIsReplacedAndItsOldMarkerClosed) {
    ProbeHandler handler;
    Sys::InstallFileHandler(&handler);
    std::wstring first = Take(handler.GetActivatedTempDir());
    fs::path moved = SweepRoot() / L"moved";
    std::error_code error;
    fs::rename(FsPath(first), moved, error);
    if (error)
        GTEST_SKIP() << "the platform does not move a directory with an open file in it: "
                     << error.message();

    // TempFileName re-validates too: its file lies in the new directory.
    handler.log.clear();
    KString file;
    ASSERT_TRUE(handler.TempFileName(file));
    EXPECT_FALSE(handler.Calls("MakeDirectory").empty());
    std::wstring second = Take(handler.GetActivatedTempDir());
    EXPECT_TRUE(HasMarkerFile(second));
    EXPECT_EQ(FsPath(file.ToChars()).parent_path(), FsPath(second).parent_path());

    // The old marker, closed, protects the moved directory no more.
    if (RunningUnderWine())
        GTEST_SKIP() << "wine deletes a delete-on-close file by the path that it was opened "
                        "with, so a marker moved with its directory stays";
    Backdate(moved);
    handler.ClearTempDirectory();
    EXPECT_FALSE(fs::exists(moved));
    EXPECT_TRUE(HasMarkerFile(second));
}

// The base class itself, which checks its held directory against the path: a directory
// deleted, moved away, or moved away with another put under its name, all lead TempFileName
// to a new activation, and the name given back names the file that was made.
TEST_F(ActivationTest, TheBaseClassTellsADirectoryGoneOrReplacedFromOutside) {
    enum class Change { Deleted, Moved, Replaced };
    struct Row {
        const char* label;
        Change change;
    };
    const Row rows[] = {
        {"deleted", Change::Deleted},
        {"moved away", Change::Moved},
        {"moved away, another directory under its name", Change::Replaced},
    };
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ZYL::Devices::ZYLFileHandler handler;
        Sys::InstallFileHandler(&handler);
        KString before;
        ASSERT_TRUE(handler.TempFileName(before));
        std::wstring first = Take(handler.GetActivatedTempDir());
        fs::path moved = SweepRoot() / (L"moved" + std::to_wstring(index++));
        std::error_code error;
        if (row.change == Change::Deleted)
            fs::remove_all(FsPath(first), error);
        else
            fs::rename(FsPath(first), moved, error);
        if (!error && row.change == Change::Replaced)
            fs::create_directory(FsPath(first), error);
        if (error || (row.change == Change::Deleted && fs::exists(FsPath(first)))) {
            Sys::InstallFileHandler(nullptr);
            GTEST_SKIP() << "the platform keeps or will not move a directory with an open "
                            "file in it: "
                         << error.message();
        }

        KString file;
        ASSERT_TRUE(handler.TempFileName(file));
        std::wstring second = Take(handler.GetActivatedTempDir());
        EXPECT_TRUE(HasMarkerFile(second)) << Show(second);
        EXPECT_TRUE(fs::is_regular_file(FsPath(file.ToChars())))
            << Show(std::wstring(file.ToChars()));
        EXPECT_EQ(FsPath(file.ToChars()).parent_path(), FsPath(second).parent_path());
        if (row.change == Change::Replaced) {
            EXPECT_NE(second, first) << "the directory put in its place is not the handler's";
            EXPECT_TRUE(fs::is_empty(FsPath(first)));
        }
        Sys::InstallFileHandler(nullptr);
    }
}

TEST_F(ActivationTest, TwoHandlersInOneProcessGetTwoDirectories) {
    ProbeHandler installed("installed");
    Sys::InstallFileHandler(&installed);
    ProbeHandler other("other");

    // Within one second both draw the same numbers; the second draws again.
    std::wstring first = Take(installed.GetActivatedTempDir());
    std::wstring second = Take(other.GetActivatedTempDir());
    EXPECT_NE(first, second);
    EXPECT_TRUE(HasMarkerFile(first));
    EXPECT_TRUE(HasMarkerFile(second));
    EXPECT_EQ(SweepRootNames().size(), 2u);
}

TEST_F(ActivationTest, ANameThatAlreadyNamesAnEntryIsDrawnAgain) {
    // The generator is seeded with the time in seconds: plant what the first draw gives for
    // every second around now, so the activation cannot help meeting one of them.
    std::wstring processId = std::to_wstring(zyl::platform::CurrentProcessId());
    std::int64_t now = zyl::platform::CalendarTimeSeconds();
    std::set<std::wstring> planted;
    for (std::int64_t second = now - 1; second <= now + 3; ++second) {
        std::srand(static_cast<unsigned>(second));
        std::wstring name = std::to_wstring(std::rand()) + processId;
        fs::create_directories(SweepRoot() / name);
        planted.insert(name);
    }

    ProbeHandler handler;
    Sys::InstallFileHandler(&handler);
    std::wstring directory = Take(handler.GetActivatedTempDir());
    EXPECT_EQ(planted.count(LastStep(directory)), 0u) << Show(directory);
    EXPECT_TRUE(HasMarkerFile(directory));
    for (const std::wstring& name : planted)
        EXPECT_FALSE(fs::exists(SweepRoot() / name / L"wip")) << Show(name);
}

// A handler whose temp root costs one random draw, as one that picks among several would.
class DrawingHandler : public ZYL::Devices::ZYLFileHandler {
public:
    KString* TempDirectory() override {
        drawn = std::rand();
        return ZYLFileHandler::TempDirectory();
    }
    int drawn = -1;
};

// Every activation seeds the generator with the second, so a handler that clears and
// activates again within one second would draw the name it left, gone by then. It goes on
// past the names it drew: another process's sweep may still be about to delete that name.
TEST_F(ActivationTest, ActivationsWithinOneSecondNeverTakeANameAgain) {
    constexpr int kActivations = 4;
    for (int attempt = 0; attempt < 3; ++attempt) {
        ZYL::Devices::ZYLFileHandler handler;
        Sys::InstallFileHandler(&handler);
        std::int64_t second = zyl::platform::CalendarTimeSeconds();
        std::set<std::wstring> names;
        for (int i = 0; i < kActivations; ++i) {
            std::wstring directory = Take(handler.GetActivatedTempDir());
            EXPECT_TRUE(HasMarkerFile(directory));
            names.insert(directory);
            handler.Clear();
        }
        Sys::InstallFileHandler(nullptr);
        if (zyl::platform::CalendarTimeSeconds() != second)
            continue; // a new second seeds a new sequence: try again within one
        EXPECT_EQ(names.size(), static_cast<std::size_t>(kActivations));
        return;
    }
    GTEST_SKIP() << "no attempt ran within one second";
}

TEST_F(ActivationTest, TheGeneratorIsSeededBeforeTheTempRootIsAsked) {
    DrawingHandler handler;
    Sys::InstallFileHandler(&handler);
    std::srand(1); // a sequence that the activation must not draw from
    std::int64_t before = zyl::platform::CalendarTimeSeconds();
    std::wstring directory = Take(handler.GetActivatedTempDir());
    std::int64_t after = zyl::platform::CalendarTimeSeconds();

    // The seed is the time of the activation: its sequence begins with what TempDirectory
    // drew, and the directory's name takes the draw after it.
    std::wstring processId = std::to_wstring(zyl::platform::CurrentProcessId());
    bool seeded = false;
    for (std::int64_t second = before; second <= after && !seeded; ++second) {
        std::srand(static_cast<unsigned>(second));
        if (std::rand() != handler.drawn)
            continue;
        seeded = true;
        EXPECT_EQ(LastStep(directory), std::to_wstring(std::rand()) + processId);
    }
    EXPECT_TRUE(seeded) << "TempDirectory drew " << handler.drawn << " from an earlier sequence";
}

TEST_F(ActivationTest, WithoutATempRootNoPathIsBuilt) {
    struct Row {
        const char* label;
        bool nullRoot;
    };
    for (const Row& row : {Row{"null temp root", true}, Row{"empty temp root", false}}) {
        SCOPED_TRACE(row.label);
        ProbeHandler handler;
        Sys::InstallFileHandler(&handler);
        handler.overrideRoot = true;
        handler.nullRoot = row.nullRoot;

        EXPECT_EQ(handler.GetActivatedTempDir(), nullptr);
        EXPECT_EQ(handler.GetActivatedTempDir(), nullptr); // nothing was stored
        KString name(L"unchanged");
        EXPECT_FALSE(handler.TempFileName(name));
        EXPECT_EQ(name, L"unchanged");
        handler.ClearTempDirectory();
        EXPECT_TRUE(handler.Calls("MakeDirectory").empty());
        EXPECT_TRUE(handler.Calls("FindFiles").empty());
        Sys::InstallFileHandler(nullptr);
    }
}

TEST_F(ActivationTest, ADirectoryWhoseMarkerCannotBeOpenedIsLeftToTheSweep) {
    fs::create_directories(SweepRoot()); // so the first directory made is the activated one
    ProbeHandler handler;
    Sys::InstallFileHandler(&handler);
    // A directory named like the marker keeps the marker from being opened, once.
    bool blocked = false;
    handler.afterMakeDirectory = [&blocked](const std::wstring& path) {
        if (!blocked && fs::is_directory(FsPath(path))) {
            fs::create_directory(FsPath(path) / L"wip");
            blocked = true;
        }
    };
    std::wstring first = Take(handler.GetActivatedTempDir());
    ASSERT_TRUE(blocked);
    EXPECT_FALSE(HasMarkerFile(first));
    EXPECT_EQ(Take(handler.GetActivatedTempDir()), first); // no second attempt at the marker

    Backdate(FsPath(first));
    handler.ClearTempDirectory();
    EXPECT_FALSE(fs::exists(FsPath(first)));
    handler.log.clear();
    std::wstring second = Take(handler.GetActivatedTempDir());
    EXPECT_FALSE(handler.Calls("MakeDirectory").empty());
    EXPECT_TRUE(HasMarkerFile(second));
}

TEST_F(ActivationTest, CallsGoToTheInstalledHandlerOrToTheHandlerItself) {
    ProbeHandler installed("installed");
    Sys::InstallFileHandler(&installed);
    ProbeHandler self("self");

    std::wstring directory = Take(self.GetActivatedTempDir());
    EXPECT_EQ(self.Calls("IsDirectory").size(), 1u);
    EXPECT_EQ(installed.Calls("TempDirectory").size(), 1u);
    EXPECT_FALSE(installed.Calls("MakeDirectory").empty());
    EXPECT_TRUE(self.Calls("TempDirectory").empty());
    EXPECT_TRUE(self.Calls("MakeDirectory").empty());
    EXPECT_TRUE(installed.Calls("IsDirectory").empty());

    // The sweep lists through the sweep root that it opened, not through FindFiles.
    self.ClearTempDirectory();
    EXPECT_EQ(installed.Calls("TempDirectory").size(), 2u);
    EXPECT_TRUE(installed.Calls("FindFiles").empty());

    WriteFile(L"outside.txt");
    self.RegisterTempFile(KAt(L"outside.txt"));
    installed.log.clear();
    self.Clear();
    EXPECT_EQ(installed.CallsBefore("DelFile", "DeleteDirectory").size(), 1u);
    EXPECT_FALSE(installed.Calls("DeleteDirectory").empty());
    EXPECT_TRUE(self.Calls("DelFile").empty());
    EXPECT_TRUE(self.Calls("DeleteDirectory").empty());
    EXPECT_FALSE(Exists(L"outside.txt"));
}

// A temp root that does not exist yet is made, with its missing parents, by the installed
// handler's MakeDirectory, and then checked like any other; one that cannot be used gives
// null with a message that names it. A root without its final separator names the same
// directory as with it.
TEST_F(ActivationTest, AMissingTempRootIsMadeThroughTheInstalledHandler) {
    WriteFile(L"file");
    struct Row {
        const char* label;
        std::wstring root;
        std::wstring made; // the directory that the root names; empty: refused
        const wchar_t* problem;
    };
    const Row rows[] = {
        {"three levels missing", At(L"missing/a/b/"), At(L"missing/a/b/"), nullptr},
        {"three levels missing, no final separator", At(L"bare/a/b"), At(L"bare/a/b/"), nullptr},
        {"a file in the way", At(L"file/sub/"), L"", L"is missing and cannot be made"},
        {"a file named as the root", At(L"file/"), L"", L"is not a directory"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        Sys::SetApplicationTempDirectory(KString(row.root.c_str()));
        ProbeHandler installed("installed");
        Sys::InstallFileHandler(&installed);
        ProbeHandler self("self");
        int errors = ZYL::Objects::ObjModel::ErrorCount();
        std::wstring directory = Take(self.GetActivatedTempDir());
        EXPECT_TRUE(self.Calls("MakeDirectory").empty());
        if (row.made.empty()) {
            EXPECT_TRUE(directory.empty()) << Show(directory);
            EXPECT_EQ(ZYL::Objects::ObjModel::ErrorCount(), errors + 1);
            std::wstring message = ZYL::Objects::ObjModel::LastError();
            EXPECT_NE(message.find(row.root), std::wstring::npos) << Show(message);
            EXPECT_NE(message.find(row.problem), std::wstring::npos) << Show(message);
            KString name(L"unchanged");
            EXPECT_FALSE(self.TempFileName(name));
            EXPECT_EQ(name, L"unchanged");
            EXPECT_TRUE(fs::is_regular_file(FsPath(At(L"file"))));
        } else {
            EXPECT_EQ(ZYL::Objects::ObjModel::ErrorCount(), errors);
            // The root first, as the installed handler was asked for it; its own calls for
            // the missing parents and the retries after them follow.
            const std::string rootCall = "installed:MakeDirectory " + Show(row.made);
            std::vector<std::string> calls = installed.Calls("MakeDirectory");
            ASSERT_FALSE(calls.empty());
            EXPECT_EQ(calls[0], rootCall);
            std::size_t levels = 0; // the calls for the root and the levels above it
            for (const std::string& call : calls)
                levels += rootCall.rfind(call, 0) == 0 ? 1 : 0;
            EXPECT_GE(levels, 5u) << "three levels, each parent made and then retried";
            EXPECT_EQ(FsPath(directory).parent_path().parent_path(), FsPath(row.made + L"zyl"))
                << Show(directory);
            KString name;
            EXPECT_TRUE(self.TempFileName(name));
            EXPECT_EQ(FsPath(name.ToChars()).parent_path(), FsPath(directory).parent_path());
        }
        self.Clear();
        Sys::InstallFileHandler(nullptr);
    }
    // Nothing was made beside a root given without its final separator.
    EXPECT_FALSE(Exists(L"bare/a/bzyl"));
}

// "/x/root" is taken as "/x/root/": the sweep root and the activated directories lie in it,
// and the sweep sweeps there, not beside it.
TEST_F(ActivationTest, ATempRootWithoutItsFinalSeparatorNamesTheDirectory) {
    Sys::SetApplicationTempDirectory(KString(TempRoot().substr(0, TempRoot().size() - 1).c_str()));
    fs::path abandoned = PlantAbandoned(L"abandoned", {L"x.txt"});
    ProbeHandler handler;
    Sys::InstallFileHandler(&handler);
    std::wstring directory = Take(handler.GetActivatedTempDir());
    EXPECT_EQ(FsPath(directory).parent_path().parent_path(), SweepRoot()) << Show(directory);
    KString name;
    EXPECT_TRUE(handler.TempFileName(name));
    EXPECT_EQ(FsPath(name.ToChars()).parent_path(), FsPath(directory).parent_path());
    handler.ClearTempDirectory();
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_TRUE(fs::is_regular_file(FsPath(name.ToChars())));
    EXPECT_EQ(Names(L""), (std::vector<std::wstring>{L"temp"})) << "made beside the root";
}

} // namespace
} // namespace zyltest
