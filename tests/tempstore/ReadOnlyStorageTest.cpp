// Temporary storage is the module's own: a read-only file in an abandoned activated directory
// or in the handler's own one goes with it at the sweep and at Clear, on Windows too, where
// DeleteDirectory keeps what carries the read-only attribute. Each case runs with the plain
// handler and with a derived one installed, whose DeleteDirectory the storage calls.
#include <cstdint>
#include <fstream>
#include <string>

#include "tempstore/TempStoreFixture.h"
#include "zyl/platform/FileSystem.h"

namespace zyltest {
namespace {

namespace fs = std::filesystem;
using ZYL::Devices::Sys;
using ZYL::Devices::ZYLFileHandler;
using ZYL::Objects::KString;

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

class ReadOnlyStorageTest : public TempStoreTest {};

// Read-only as a host marks a file: on Windows the attribute, on POSIX no write permission.
void MakeReadOnly(const fs::path& file) {
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    if (kWindows) {
        constexpr std::uint32_t kReadOnly = 0x1;
        EXPECT_TRUE(zyl::platform::GetAttributes(file.wstring().c_str()) & kReadOnly);
    }
}

TEST_F(ReadOnlyStorageTest, TheSweepDeletesReadOnlyFilesOfAnAbandonedDirectory) {
    for (bool derived : {false, true}) {
        SCOPED_TRACE(derived ? "a derived handler installed" : "ZYLFileHandler");
        ZYLFileHandler plain;
        ProbeHandler probe;
        ZYLFileHandler& handler = derived ? probe : plain;
        Sys::InstallFileHandler(&handler);
        fs::path abandoned = PlantAbandoned(L"guarded", {L"a.txt", L"sub/b.txt"});
        MakeReadOnly(abandoned / L"a.txt");
        MakeReadOnly(abandoned / L"sub" / L"b.txt");
        Backdate(abandoned);
        handler.ClearTempDirectory();
        EXPECT_FALSE(fs::exists(abandoned));
        Sys::InstallFileHandler(nullptr);
    }
}

TEST_F(ReadOnlyStorageTest, ClearDeletesReadOnlyFilesOfTheActivatedDirectory) {
    WriteFile(L"beside.txt", "kept");
    for (bool derived : {false, true}) {
        SCOPED_TRACE(derived ? "a derived handler installed" : "ZYLFileHandler");
        ProbeHandler installed;
        if (derived)
            Sys::InstallFileHandler(&installed);
        ZYLFileHandler handler;
        fs::path directory = FsPath(Take(handler.GetActivatedTempDir()));
        KString name;
        ASSERT_TRUE(handler.TempFileName(name));
        fs::path file = FsPath(name.ToChars());
        fs::create_directories(directory / L"sub");
        std::ofstream(directory / L"sub" / L"c.txt") << "c";
        MakeReadOnly(file);
        MakeReadOnly(directory / L"sub" / L"c.txt");
        handler.Clear();
        EXPECT_FALSE(fs::exists(file));
        EXPECT_FALSE(fs::exists(directory / L"sub"));
        if (derived) {
            EXPECT_FALSE(installed.Calls("DeleteDirectory").empty());
        }
        EXPECT_EQ(ReadFile(L"beside.txt"), "kept");
        Sys::InstallFileHandler(nullptr);
    }
}

} // namespace
} // namespace zyltest
