#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "ZYLFileHandler.h"
#include "filehandler/FindFileSupport.h"
#include "support/Wine.h"
#include "zyl/platform/FileSystem.h"

namespace {

using ZYL::Devices::ZYLFileHandler;
using ZYL::Objects::KString;
using zyltest::NativePath;
using zyltest::Show;
using zyltest::TakeResult;
namespace D = ZYL::Devices;
namespace fs = std::filesystem;

// Makes a directory the process's current directory for one scope.
class CurrentDirectoryAt {
public:
    explicit CurrentDirectoryAt(const fs::path& directory) : mBefore(fs::current_path()) {
        fs::current_path(directory);
    }
    CurrentDirectoryAt(const CurrentDirectoryAt&) = delete;
    CurrentDirectoryAt& operator=(const CurrentDirectoryAt&) = delete;
    ~CurrentDirectoryAt() { fs::current_path(mBefore); }

private:
    fs::path mBefore;
};

// The handler's own directories, not stand-ins: the search as a host meets it.
class FindFileRealDirectoriesTest : public zyltest::ScratchTest {
protected:
    std::wstring Find(const std::wstring& name, int flags) {
        KString text(name.c_str());
        return TakeResult(handler.FindFile(&text, flags));
    }
    // The process's current directory as the system reports it, with "/" and a final "/".
    static std::wstring Current() { return fs::current_path().generic_wstring() + L"/"; }

    ZYLFileHandler handler;
};

TEST_F(FindFileRealDirectoriesTest, TheCurrentDirectoryStageSearchesTheProcesssOne) {
    WriteFile(L"work/x.fx");
    CurrentDirectoryAt inside(At(L"work"));
    EXPECT_EQ(Find(L"x.fx", 0x3F & ~D::FindInCurrentDirectory), L"(null)");
    EXPECT_EQ(Find(L"x.fx", D::FindInCurrentDirectory), NativePath(Current() + L"x.fx"));
    EXPECT_EQ(Find(L"./x.fx", D::FindInCurrentDirectory), NativePath(Current() + L"x.fx"));
}

// A relative list entry gives a relative candidate, which the full path resolves against
// the process's current directory.
TEST_F(FindFileRealDirectoriesTest, ARelativeCandidateIsResolvedAgainstTheCurrentDirectory) {
    WriteFile(L"work/rel/x.fx");
    WriteFile(L"other/y.fx");
    CurrentDirectoryAt inside(At(L"work"));
    handler.AddShaderPath(KString(L"rel"));
    EXPECT_EQ(Find(L"x.fx", D::FindInShaderPaths), NativePath(Current() + L"rel/x.fx"));
    std::wstring other = Find(L"../../other/y.fx", D::FindInShaderPaths);
    EXPECT_EQ(other,
              NativePath(fs::current_path().parent_path().generic_wstring() + L"/other/y.fx"))
        << Show(other);
}

TEST_F(FindFileRealDirectoriesTest, TheExecutableDirectoryStageFindsTheRunningProgram) {
    zyl::platform::WideText program;
    ASSERT_TRUE(zyl::platform::ExecutablePath(program));
    std::wstring path = program.Text();
    std::wstring fileName = path.substr(path.find_last_of(L"/\\") + 1);
    std::unique_ptr<KString> directory(handler.ExeDirectory());
    ASSERT_TRUE(directory && !directory->IsEmpty());
    EXPECT_EQ(Find(fileName, D::FindInExeDirectory), NativePath(directory->ToChars() + fileName));
}

TEST_F(FindFileRealDirectoriesTest, TheTempRootStageSearchesTheHandlersTempRoot) {
    std::unique_ptr<KString> root(handler.TempDirectory());
    ASSERT_TRUE(root && !root->IsEmpty());
    // A name of this test's own, so that nothing else in the temp root can answer.
    std::wstring name = L"findfile-" + fs::path(Root()).parent_path().filename().wstring();
    std::wstring file = root->ToChars() + name;
    std::ofstream(fs::path(file)).close();
    EXPECT_EQ(Find(name, D::FindInTempDirectory), NativePath(file));
    fs::remove(file);
    EXPECT_EQ(Find(name, D::FindInTempDirectory), L"(null)");
}

// A link to a directory deeper down, with "..": the system would take lnk/../x through the
// link, to x beside the link's target, while the full path, resolved by the text, names x
// beside the link. The try resolves the steps by the text as the full path does, so what is
// found is what is returned.
TEST_F(FindFileRealDirectoriesTest, AStepBackOverALinkFindsTheFileThatTheFullPathNames) {
    if (zyltest::RunningUnderWine())
        GTEST_SKIP() << "no links are planted under wine";
    WriteFile(L"a/here.fx");
    WriteFile(L"a/both.fx");
    WriteFile(L"deep/there.fx");
    WriteFile(L"deep/both.fx");
    MakeDirs(L"deep/sub");
    WriteFile(L"deep/sub/inside.fx");
    std::error_code error;
    fs::create_directory_symlink(At(L"deep/sub"), At(L"a/lnk"), error);
    if (error)
        GTEST_SKIP() << "cannot make a link to a directory: " << error.message();
    struct Row {
        const char* label;
        std::wstring entry; // a shader path
        const wchar_t* name;
        const wchar_t* found; // under the scratch directory; null for none
    };
    CurrentDirectoryAt inside(Root());
    const Row rows[] = {
        {"a file beside the link", At(L"a/"), L"lnk/../here.fx", L"a/here.fx"},
        {"a file beside the link's target only", At(L"a/"), L"lnk/../there.fx", nullptr},
        {"a file in both", At(L"a/"), L"lnk/../both.fx", L"a/both.fx"},
        {"\".\" steps around the link", At(L"a/"), L"./lnk/./../both.fx", L"a/both.fx"},
        {"the step in the list's entry", At(L"a/lnk/../"), L"there.fx", nullptr},
        {"the step in a relative entry", L"a/lnk/../", L"here.fx", L"a/here.fx"},
        {"two steps back in a relative entry", L"a/lnk/../../a/", L"both.fx", L"a/both.fx"},
        {"runs of separators and no step", At(L"a//lnk/"), L"inside.fx", L"a/lnk/inside.fx"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ZYLFileHandler own;
        own.AddShaderPath(KString(row.entry.c_str()));
        KString name(row.name);
        std::wstring found = TakeResult(own.FindFile(&name, D::FindInShaderPaths));
        if (!row.found) {
            EXPECT_EQ(found, L"(null)");
            continue;
        }
        EXPECT_EQ(found, NativePath(At(row.found)));
        EXPECT_TRUE(fs::exists(found) && fs::equivalent(found, At(row.found)))
            << "the path names the file: " << Show(found);
    }
}

} // namespace
