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

// Overrides GetActivatedTempDir in one of several ways, as host handlers do.
class OverridingHandler : public ZYL::Devices::ZYLFileHandler {
public:
    enum class Gives {
        Another,              // a directory of its own, the base never asked
        AnotherAfterTheBase,  // the base is asked (and activates), another is given
        TheBases,             // the base's own answer
        TheBasesWithoutSlash, // the base's directory, spelt without its final "/"
        Null,                 // nothing
        AMissingDirectory,    // a directory that does not exist
    };
    OverridingHandler(Gives gives, std::wstring another)
        : mGives(gives), mAnother(std::move(another)) {}

    KString* GetActivatedTempDir() override {
        ++calls;
        if (mGives == Gives::Another || mGives == Gives::AMissingDirectory)
            return new KString(mAnother.c_str());
        if (mGives == Gives::Null)
            return nullptr;
        KString* base = ZYLFileHandler::GetActivatedTempDir();
        if (base)
            baseDirectory = base->ToChars();
        if (mGives == Gives::TheBases)
            return base;
        delete base;
        if (mGives == Gives::TheBasesWithoutSlash)
            return new KString(baseDirectory.substr(0, baseDirectory.size() - 1).c_str());
        return new KString(mAnother.c_str());
    }

    int calls = 0;
    std::wstring baseDirectory; // what the base answered, when it was asked

private:
    Gives mGives;
    std::wstring mAnother;
};

// TempFileName makes its file in whatever the handler's GetActivatedTempDir gives, and
// nowhere else: no file is left behind in a directory that it did not give.
TEST_F(TempFileTest, TheNameIsMadeInTheDirectoryThatTheOverrideGives) {
    using Gives = OverridingHandler::Gives;
    struct Row {
        const char* label;
        Gives gives;
        bool made;
    };
    const Row rows[] = {
        {"another directory", Gives::Another, true},
        {"another directory after asking the base", Gives::AnotherAfterTheBase, true},
        {"the base's own directory", Gives::TheBases, true},
        {"the base's directory without its final separator", Gives::TheBasesWithoutSlash, true},
        {"null", Gives::Null, false},
        {"a missing directory", Gives::AMissingDirectory, false},
    };
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::wstring number = std::to_wstring(++index);
        std::wstring another = At(L"other" + number + L"/");
        if (row.gives != Gives::AMissingDirectory)
            MakeDirs(L"other" + number);
        // A temp root of the row's own, to tell whether the base activated.
        MakeDirs(L"root" + number);
        Sys::SetApplicationTempDirectory(KAt(L"root" + number + L"/"));
        OverridingHandler handler(row.gives, another);
        Sys::InstallFileHandler(&handler);
        KString name(L"unchanged");
        EXPECT_EQ(handler.TempFileName(name), row.made);
        EXPECT_EQ(handler.calls, 1);

        // Where the file must be, and what every other directory must still hold.
        bool inBase = row.gives == Gives::TheBases || row.gives == Gives::TheBasesWithoutSlash;
        fs::path expected = FsPath(inBase ? handler.baseDirectory : another);
        if (!row.made) {
            EXPECT_EQ(name, L"unchanged");
        } else {
            fs::path file = FsPath(name.ToChars());
            EXPECT_EQ(file.parent_path(), expected.parent_path()) << Show(name);
            EXPECT_TRUE(IsTempFileName(file.filename().wstring())) << Show(name);
            EXPECT_TRUE(fs::is_regular_file(file));
        }
        std::error_code error;
        std::size_t inAnother = 0;
        for (auto it = fs::directory_iterator(FsPath(another), error);
             !error && it != fs::directory_iterator(); ++it)
            ++inAnother;
        EXPECT_EQ(inAnother, row.made && !inBase ? 1u : 0u);
        if (!handler.baseDirectory.empty()) {
            // The marker, and the file when it was to go there: no orphan beside them.
            std::size_t entries = 0;
            for (const auto& entry : fs::directory_iterator(FsPath(handler.baseDirectory)))
                entries += entry.path().filename() == L"wip" ? 0 : 1;
            EXPECT_EQ(entries, row.made && inBase ? 1u : 0u);
        } else {
            EXPECT_FALSE(Exists(L"root" + number + L"/zyl")) << "the base activated all the same";
        }
        Sys::InstallFileHandler(nullptr);
    }
}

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
