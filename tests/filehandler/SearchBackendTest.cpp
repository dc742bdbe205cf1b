#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "filehandler/FindFileSupport.h"
#include "support/AccountRun.h"
#include "support/Faults.h"
#include "zyl/platform/Search.h"

namespace {

using zyltest::NativePath;
using zyltest::Show;

class SearchBackendTest : public zyltest::ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        WriteFile(L"dir/basic.fx");
        // Through UTF-8: the wide forms of the standard library follow the C locale.
        std::ofstream created(std::filesystem::u8path(Show(At(L"dir/caf\u00e9.fx"))));
        MakeDirs(L"dir/sub");
        MakeDirs(L"empty");
    }
    bool Exists(const std::wstring& relative) const {
        return zyl::platform::EntryExists(At(relative).c_str());
    }
};

struct ExistsCase {
    const wchar_t* path; // under the scratch directory
    bool exists;
};

TEST_F(SearchBackendTest, AnEntryOrAMatchOfTheLastComponentExists) {
    const ExistsCase cases[] = {
        {L"dir/basic.fx", true},    {L"dir/sub", true},           {L"dir", true},
        {L"dir/missing.fx", false}, {L"missing/basic.fx", false}, {L"dir/*", true},
        {L"dir/ba*.fx", true},      {L"dir/basic.fx*", true}, // "*" takes the empty run too
        {L"dir/*sic*", true},                                 // and any run in the middle
        {L"dir/b?sic.fx", true},                              // "?" takes exactly one unit
        {L"dir/b??sic.fx", false},                            // never two
        {L"dir/caf?.fx", true},                               // a non-ASCII character is one unit
        {L"dir/*.png", false},      {L"dir/s?b", true},       // directories match as well
        {L"missing/*", false},      {L"empty/*", true},       // the listing holds "." and ".."
    };
    for (const ExistsCase& c : cases) {
        SCOPED_TRACE(Show(std::wstring(c.path)));
        EXPECT_EQ(Exists(c.path), c.exists);
    }
    EXPECT_FALSE(zyl::platform::EntryExists(nullptr));
    EXPECT_FALSE(zyl::platform::EntryExists(L""));
}

TEST_F(SearchBackendTest, BothSeparatorsAreRead) {
    EXPECT_TRUE(zyl::platform::EntryExists((Root() + L"dir\\basic.fx").c_str()));
    EXPECT_TRUE(zyl::platform::EntryExists((Root() + L"dir\\b*").c_str()));
}

TEST_F(SearchBackendTest, ALinkIsAnEntryOfItsOwnEvenWhenDangling) {
#if defined(_WIN32)
    GTEST_SKIP() << "links need a privilege on Windows, and wine64 acts on a link's target; "
                    "the case is the POSIX lookup that does not follow a final link";
#else
    std::filesystem::create_symlink(At(L"nowhere"), At(L"dir/dangling"));
    EXPECT_TRUE(Exists(L"dir/dangling"));
    EXPECT_TRUE(Exists(L"dir/dang*"));
    EXPECT_FALSE(Exists(L"nowhere"));
#endif
}

struct SplitUsersCase {
    const char* users;
    zyltest::AccountIs account;
    bool reached; // whether the process may search the administrator's closed directory
};

// A search answers for the process as the opens of what it finds will: where the real and
// the effective user differ, the effective one decides whether a directory may be searched,
// for a plain name, a wildcard and a search-path try alike.
TEST_F(SearchBackendTest, TheEffectiveUserDecidesWhatALookupReaches) {
#if defined(_WIN32)
    GTEST_SKIP() << "a process has one user on Windows, not a real and an effective one";
#else
    std::optional<zyltest::Owner> other = zyltest::OtherAccount();
    if (!other)
        GTEST_SKIP() << "no second account here";
    if (!zyltest::RunningAsAdministrator())
        GTEST_SKIP() << "a second user in one process needs administrator rights";
    WriteFile(L"closed/x.fx");
    std::filesystem::permissions(At(L"closed"), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    const SplitUsersCase cases[] = {
        {"nobody real, the administrator effective", zyltest::AccountIs::RealUser, true},
        {"the administrator real, nobody effective", zyltest::AccountIs::EffectiveUser, false},
    };
    enum Answer { Scratch = 1, Plain = 2, Wildcard = 4, Searched = 8 };
    for (const SplitUsersCase& c : cases) {
        SCOPED_TRACE(c.users);
        std::string why;
        int answers = zyltest::RunWithAccountAs(
            *other, c.account,
            [this] {
                ZYL::Devices::ZYLFileHandler handler;
                handler.AddShaderPath(ZYL::Objects::KString(At(L"closed/").c_str()));
                ZYL::Objects::KString name(L"x.fx");
                bool searched =
                    zyltest::TakeResult(handler.FindFile(&name, ZYL::Devices::FindInShaderPaths)) !=
                    L"(null)";
                return (Exists(L"dir/basic.fx") ? Scratch : 0) |
                       (Exists(L"closed/x.fx") ? Plain : 0) |
                       (Exists(L"closed/x.*") ? Wildcard : 0) | (searched ? Searched : 0);
            },
            &why);
        ASSERT_GE(answers, 0) << why;
        EXPECT_TRUE(answers & Scratch) << "the account reaches the scratch directory";
        EXPECT_EQ((answers & Plain) != 0, c.reached) << "a plain path";
        EXPECT_EQ((answers & Wildcard) != 0, c.reached) << "a wildcard";
        EXPECT_EQ((answers & Searched) != 0, c.reached) << "a search-path try";
    }
#endif
}

struct FullPathCase {
    std::wstring path;
    std::wstring full; // "/" separators; NativePath gives the platform's
};

TEST_F(SearchBackendTest, AFullPathResolvesStepsByTheTextAlone) {
    std::wstring current = std::filesystem::current_path().generic_wstring();
    if (current.back() != L'/')
        current += L'/';
    const FullPathCase cases[] = {
        {At(L"dir/basic.fx"), At(L"dir/basic.fx")},
        {At(L"dir/./sub/../basic.fx"), At(L"dir/basic.fx")},
        {At(L"missing/../dir/*.fx"), At(L"dir/*.fx")}, // nothing need exist
        {L"rel/./a/../x.fx", current + L"rel/x.fx"},
        {L"x.fx", current + L"x.fx"},
        {At(L"dir\\sub\\x.fx"), At(L"dir/sub/x.fx")},
    };
    for (const FullPathCase& c : cases) {
        SCOPED_TRACE(Show(std::wstring(c.path)));
        zyl::platform::WideText full;
        ASSERT_TRUE(zyl::platform::FullPath(c.path.c_str(), full));
        EXPECT_EQ(std::wstring(full.Text()), NativePath(c.full));
    }
    zyl::platform::WideText full;
    EXPECT_FALSE(zyl::platform::FullPath(nullptr, full));
    EXPECT_FALSE(zyl::platform::FullPath(L"", full));
}

// Windows receives the full path into 260 units and has none when it does not fit; POSIX
// paths are not cut.
TEST_F(SearchBackendTest, ALongFullPathIsWholeOnPosixAndNoneOnWindows) {
    std::wstring path = At(std::wstring(300, L'a') + L"/x.fx");
    zyl::platform::WideText full;
    bool had = zyl::platform::FullPath(path.c_str(), full);
#if defined(_WIN32)
    EXPECT_FALSE(had);
#else
    ASSERT_TRUE(had);
    EXPECT_EQ(std::wstring(full.Text()), path);
#endif
}

} // namespace
