// Temporary file names in the activated directory.
#include <cwctype>
#include <memory>
#include <string>

#include "tempstore/TempStoreFixture.h"
#include "zyl/platform/TempStorage.h"

namespace zyltest {
namespace {

namespace fs = std::filesystem;
using ZYL::Devices::Sys;
using ZYL::Objects::KString;

class TempFileTest : public TempStoreTest {};

// "zyl", one to four hexadecimal digits, ".TMP" (Windows may write the extension in lower
// case; its file names ignore case).
bool IsTempFileName(const std::wstring& name) {
    if (name.size() < 3 + 1 + 4 || name.compare(0, 3, L"zyl") != 0)
        return false;
    std::wstring extension = name.substr(name.size() - 4);
    for (wchar_t& unit : extension)
        unit = static_cast<wchar_t>(std::towupper(unit));
    std::wstring digits = name.substr(3, name.size() - 3 - 4);
    return extension == L".TMP" && digits.size() <= 4 &&
           digits.find_first_not_of(L"0123456789abcdefABCDEF") == std::wstring::npos;
}

TEST_F(TempFileTest, TwoCallsGiveTwoNewEmptyFilesInTheActivatedDirectory) {
    ZYL::Devices::ZYLFileHandler handler;
    Sys::InstallFileHandler(&handler);
    KString first, second;
    ASSERT_TRUE(handler.TempFileName(first));
    ASSERT_TRUE(handler.TempFileName(second));
    EXPECT_NE(first, second);

    fs::path directory = FsPath(Take(handler.GetActivatedTempDir()));
    for (const KString* name : {&first, &second}) {
        SCOPED_TRACE(Show(*name));
        fs::path file = FsPath(name->ToChars());
        EXPECT_TRUE(IsTempFileName(file.filename().wstring()));
        EXPECT_TRUE(fs::exists(directory / file.filename()));
        ASSERT_TRUE(fs::is_regular_file(file));
        EXPECT_EQ(fs::file_size(file), 0u);
    }
}

// Gives a directory of its own instead of activating one.
class FixedDirectoryHandler : public ZYL::Devices::ZYLFileHandler {
public:
    explicit FixedDirectoryHandler(std::wstring directory) : mDirectory(std::move(directory)) {}
    KString* GetActivatedTempDir() override { return new KString(mDirectory.c_str()); }

private:
    std::wstring mDirectory;
};

TEST_F(TempFileTest, NoFileMeansFalseAndTheNameUnchanged) {
    WriteFile(L"temp/file");
    // A path that names the temp root, spelt longer than the platform takes: refused
    // before the platform could write a cut name.
    MakeDirs(L"temp/sub");
    std::wstring tooLong = TempRoot();
    while (tooLong.size() <= zyl::platform::TempFileDirectoryLimit())
        tooLong += L"sub/../";

    struct Row {
        const char* label;
        std::wstring appTempRoot;    // empty: the fixture's
        std::wstring fixedDirectory; // empty: activate
    };
    const Row rows[] = {
        {"the temp root names a file", At(L"temp/file/"), L""},
        {"the directory is too long for the platform", L"", tooLong},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        if (!row.appTempRoot.empty())
            Sys::SetApplicationTempDirectory(KString(row.appTempRoot.c_str()));
        std::unique_ptr<ZYL::Devices::ZYLFileHandler> handler(
            row.fixedDirectory.empty() ? new ZYL::Devices::ZYLFileHandler
                                       : new FixedDirectoryHandler(row.fixedDirectory));
        Sys::InstallFileHandler(handler.get());
        KString name(L"unchanged");
        EXPECT_FALSE(handler->TempFileName(name));
        EXPECT_EQ(name, L"unchanged");
        EXPECT_EQ(Names(L"temp"), (std::vector<std::wstring>{L"file", L"sub"}));
        handler.reset();
        Sys::InstallFileHandler(nullptr);
        Sys::SetApplicationTempDirectory(KString(TempRoot().c_str()));
    }
}

} // namespace
} // namespace zyltest
