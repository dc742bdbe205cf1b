// The registry of temporary files, its release by Clear and by the destructor.
#include <cstdlib>
#include <string>

#include "tempstore/TempStoreFixture.h"

namespace zyltest {
namespace {

namespace fs = std::filesystem;
using ZYL::Devices::Sys;
using ZYL::Devices::ZYLFileHandler;
using ZYL::Objects::KString;

class RegistryTest : public TempStoreTest {};

#ifdef _WIN32
// Decides the letter case row below: where names ignore case, `DIR/F.TXT` and `dir/f.txt` must end
// as one registry entry, elsewhere as two.
constexpr bool kFileNamesIgnoreCase = true;
#else
constexpr bool kFileNamesIgnoreCase = false;
#endif

// Takes over the C string that NormalizePath returns, copies it and releases it with `std::free`.
// A null result becomes "(null)", because building a wstring from a null pointer is undefined.
std::wstring Normalized(const wchar_t* path) {
    wchar_t* text = ZYL::OS::NormalizePath(path);
    std::wstring copy = text ? text : L"(null)";
    std::free(text);
    return copy;
}

TEST_F(RegistryTest, NormalizePathGivesNothingForNothing) {
    EXPECT_EQ(ZYL::OS::NormalizePath(nullptr), nullptr);
    EXPECT_EQ(ZYL::OS::NormalizePath(L""), nullptr);
}

TEST_F(RegistryTest, TwoSpellingsOfOneFileGiveOneEntry) {
    WriteFile(L"dir/f.txt");
    // `dir/sub` has to exist for the `..` row: a POSIX system resolves `dir/sub/../f.txt` through
    // the real directory and fails when it is absent.
    MakeDirs(L"dir/sub");
    struct Row {
        const char* label;
        std::wstring spelling;
        bool sameFile;
    };
    const Row rows[] = {
        {"the same text", At(L"dir/f.txt"), true},
        {"a . step", At(L"dir/./f.txt"), true},
        {"a .. step", At(L"dir/sub/../f.txt"), true},
        {"a doubled separator", At(L"dir//f.txt"), true},
        {"backslashes", At(L"dir\\f.txt"), true},
        // A file system that tells case apart sees two files here.
        {"another letter case", At(L"DIR/F.TXT"), kFileNamesIgnoreCase},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Comparing the equality with `sameFile` checks both directions: a row also fails when two
        // different files normalize to one text.
        EXPECT_EQ(Normalized(At(L"dir/f.txt").c_str()) == Normalized(row.spelling.c_str()),
                  row.sameFile)
            << Show(Normalized(row.spelling.c_str()));
        // Clear deleted the file in the row before, so each row writes it again.
        WriteFile(L"dir/f.txt");
        ProbeHandler installed("installed");
        Sys::InstallFileHandler(&installed);
        ZYLFileHandler handler;
        handler.RegisterTempFile(KAt(L"dir/f.txt"));
        handler.RegisterTempFile(KString(row.spelling.c_str()));
        handler.Clear();
        // Counts entries, not files: with two entries the probe sees two DelFile calls, even
        // though `DIR/F.TXT` was never created.
        EXPECT_EQ(installed.Calls("DelFile").size(), row.sameFile ? 1u : 2u);
        EXPECT_FALSE(Exists(L"dir/f.txt"));
    }
}

TEST_F(RegistryTest, UnregisteringForgetsAPathAndLeavesItsFile) {
    WriteFile(L"a.txt");
    WriteFile(L"b.txt");
    ProbeHandler installed("installed");
    Sys::InstallFileHandler(&installed);
    ZYLFileHandler handler;
    handler.RegisterTempFile(KAt(L"a.txt"));
    handler.RegisterTempFile(KAt(L"b.txt"));
    handler.UnregisterTempFile(KAt(L"./a.txt")); // another spelling of a registered path
    // A path that was never registered must be ignored; the single DelFile call expected below
    // belongs to `b.txt`.
    handler.UnregisterTempFile(KAt(L"never-registered.txt"));
    handler.Clear();
    ASSERT_EQ(installed.Calls("DelFile").size(), 1u);
    EXPECT_TRUE(Exists(L"a.txt"));
    EXPECT_FALSE(Exists(L"b.txt"));
}

TEST_F(RegistryTest, ClearDeletesEachRegisteredFileOnceAndTheActivatedDirectory) {
    WriteFile(L"outside.txt");
    ProbeHandler installed("installed");
    Sys::InstallFileHandler(&installed);
    ZYLFileHandler handler;
    std::wstring directory = Take(handler.GetActivatedTempDir());
    KString registeredInside, unregisteredInside;
    ASSERT_TRUE(handler.TempFileName(registeredInside));
    ASSERT_TRUE(handler.TempFileName(unregisteredInside));
    handler.RegisterTempFile(registeredInside);
    handler.RegisterTempFile(KAt(L"outside.txt"));
    // Drops the calls that activation and TempFileName made, so the log holds only what Clear
    // does.
    installed.log.clear();

    handler.Clear();
    // The two calls are for `registeredInside` and `outside.txt`. The unregistered file gets no
    // call before the directory's deletion and disappears together with the directory.
    EXPECT_EQ(installed.CallsBefore("DelFile", "DeleteDirectory").size(), 2u);
    std::vector<std::string> deleted = installed.Calls("DeleteDirectory");
    // The walk recurses on its own handler; the first call is Clear's.
    ASSERT_FALSE(deleted.empty());
    EXPECT_EQ(deleted[0], "installed:DeleteDirectory " + Show(directory));
    EXPECT_FALSE(Exists(L"outside.txt"));
    EXPECT_FALSE(fs::exists(FsPath(registeredInside.ToChars())));
    EXPECT_FALSE(fs::exists(FsPath(unregisteredInside.ToChars())));

    installed.log.clear();
    handler.Clear();
    EXPECT_TRUE(installed.log.empty()) << "a second Clear calls nothing";

    // The next call makes a new activation with its marker.
    std::wstring next = Take(handler.GetActivatedTempDir());
    // The log was still empty after the second Clear, so a MakeDirectory call here proves that a
    // directory was made and the released one was not handed out again.
    EXPECT_FALSE(installed.Calls("MakeDirectory").empty());
    EXPECT_TRUE(fs::is_regular_file(FsPath(next + L"wip")));
}

TEST_F(RegistryTest, ClearWithNothingToReleaseCallsNothing) {
    ProbeHandler installed("installed");
    Sys::InstallFileHandler(&installed);
    ZYLFileHandler handler;
    handler.Clear();
    EXPECT_TRUE(installed.log.empty());
}

TEST_F(RegistryTest, DestructionClosesTheMarkerBeforeAnyDeletion) {
    WriteFile(L"outside.txt");
    ProbeHandler installed("installed");
    Sys::InstallFileHandler(&installed);
    // Created on the heap because the test ends the handler itself through Delete and looks at the
    // result afterwards.
    auto* handler = new ZYLFileHandler;
    ASSERT_NE(handler, nullptr);
    std::wstring directory = Take(handler->GetActivatedTempDir());
    KString file;
    ASSERT_TRUE(handler->TempFileName(file));
    handler->RegisterTempFile(KAt(L"outside.txt"));

    std::vector<std::string> markerSeen;
    // Runs ahead of a deletion and notes the operation if the marker still exists at that moment.
    // Appending `wip` directly works because the directory text ends with a separator.
    installed.beforeDelete = [&](const std::string& operation, const std::wstring&) {
        if (fs::exists(FsPath(directory + L"wip")))
            markerSeen.push_back(operation);
    };
    handler->Delete();
    // `front()` is evaluated only when the expectation fails, which means the vector has an
    // element.
    EXPECT_TRUE(markerSeen.empty()) << "the marker still stood at " << markerSeen.front();
    EXPECT_FALSE(installed.Calls("DelFile").empty());
    EXPECT_FALSE(fs::exists(FsPath(directory)));
    EXPECT_FALSE(Exists(L"outside.txt"));
}

} // namespace
} // namespace zyltest
