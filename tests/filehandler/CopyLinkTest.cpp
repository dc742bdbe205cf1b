// DoFileCopy onto a target that is a symbolic link, as a hostile co-user plants one in a
// shared sticky directory (as /tmp): the copy follows only the links that the kernel's
// protected-links rule lets the caller follow, whatever the machine's setting, never writes
// through a link that names nothing, and a directory swapped for a link after the
// resolution does not lead it elsewhere.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "filehandler/CopyFixture.h"
#include "filehandler/CopyHelper.h"
#include "support/Faults.h"
#include "support/Wine.h"
#include "zyl/platform/Process.h"

namespace zyltest {
namespace {

namespace fs = std::filesystem;
using Entries = std::vector<std::wstring>;

const std::string kNew = "new content";
const std::string kRootOnly = "root only";
const std::string kMine = "the caller's own";

// Who makes a link: the planter, the account that copies, or the shared directory's owner
// (the administrator).
enum class Who { Nobody, Caller, Administrator };

struct Link {
    Who owner;
    const wchar_t* at;   // under the row's directory
    const wchar_t* text; // under the row's directory, unless asWritten
    bool asWritten = false;
};

// Why the platform or the machine cannot show the attack; empty when it can.
std::string WhyNotHere() {
#ifdef _WIN32
    return "Windows has no sticky directories, and a symbolic link needs a privilege that a "
           "co-user does not have";
#else
    if (!RunningAsAdministrator() || !OtherAccount())
        return "planting a link as another account needs administrator rights and the "
               "account nobody";
    return std::string();
#endif
}

class CopyLinkTest : public CopyTest {
protected:
    // Runs a helper child as the account; its exit code, or -1 when it did not end.
    static int RunAs(const Owner& account, const wchar_t* role, std::vector<std::wstring> arguments,
                     int milliseconds = 60 * 1000) {
        arguments.insert(arguments.begin(),
                         {role, std::to_wstring(account.user), std::to_wstring(account.group)});
        zyl::platform::ChildProcess child;
        if (!StartCopyHelper(child, std::move(arguments)))
            return -1;
        int exitCode = -1;
        return child.Wait(milliseconds, exitCode) ? exitCode : -1;
    }

    // A link made by the account itself; the administrator's in this process.
    bool Plant(const std::optional<Owner>& account, const std::wstring& text,
               const std::wstring& link) {
        if (!account) {
            std::error_code error;
            fs::create_symlink(text, link, error);
            return !error;
        }
        return RunAs(*account, L"link-as", {text, link}) == 0;
    }

    // The copy as the account (a helper child), or as the administrator in this process.
    bool CopyAs(const std::optional<Owner>& account, const std::wstring& from,
                const std::wstring& to) {
        if (!account)
            return handler.DoFileCopy(ZYL::Objects::KString(from.c_str()),
                                      ZYL::Objects::KString(to.c_str()));
        int exitCode = RunAs(*account, L"copy-as", {from, to});
        EXPECT_TRUE(exitCode == 0 || exitCode == 1) << "the copy helper failed: " << exitCode;
        return exitCode == 0;
    }

    // A row's tree: source, a shared sticky directory that all may write, the caller's own
    // directory with its file, and a directory that only the administrator may enter.
    void MakeRowTree(const std::wstring& row, const std::optional<Owner>& caller) {
        WriteFile(row + L"/source", kNew);
        WriteFile(row + L"/mine/file", kMine);
        WriteFile(row + L"/secret/file", kRootOnly);
        MakeDirs(row + L"/shared");
        fs::permissions(PathOf(row + L"/shared"), fs::perms::all | fs::perms::sticky_bit);
        fs::permissions(PathOf(row + L"/secret"), fs::perms::owner_all);
        fs::permissions(PathOf(row + L"/secret/file"),
                        fs::perms::owner_read | fs::perms::owner_write);
        if (caller) {
            std::string why;
            ASSERT_TRUE(SetOwner(PathOf(row + L"/mine"), *caller, &why)) << why;
            ASSERT_TRUE(SetOwner(PathOf(row + L"/mine/file"), *caller, &why)) << why;
        }
    }
};

TEST_F(CopyLinkTest, OnlyALinkThatTheProtectedRuleLetsTheCallerFollowIsWrittenThrough) {
    std::string why = WhyNotHere();
    if (!why.empty())
        GTEST_SKIP() << why;
    struct Row {
        const char* label;
        const wchar_t* target; // under the row's directory
        std::vector<Link> links;
        bool copied; // when true, mine/file has the new content
    };
    const Row rows[] = {
        {"nobody's link to a file that only the administrator may read",
         L"shared/report",
         {{Who::Nobody, L"shared/report", L"secret/file"}},
         false},
        {"nobody's link to the caller's own file",
         L"shared/report",
         {{Who::Nobody, L"shared/report", L"mine/file"}},
         false},
        {"nobody's link to a file that does not exist",
         L"shared/report",
         {{Who::Nobody, L"shared/report", L"mine/absent"}},
         false},
        {"the caller's own link in the shared directory",
         L"shared/report",
         {{Who::Caller, L"shared/report", L"mine/file"}},
         true},
        {"a link of the shared directory's owner",
         L"shared/report",
         {{Who::Administrator, L"shared/report", L"mine/file"}},
         true},
        {"the caller's own link in its own directory, written relative",
         L"mine/alias",
         {{Who::Caller, L"mine/alias", L"file", true}},
         true},
        // coreutils' "not writing through dangling symlink".
        {"the caller's own link to a file that does not exist",
         L"mine/dangling",
         {{Who::Caller, L"mine/dangling", L"mine/absent"}},
         false},
        {"the caller's link to nobody's link in the shared directory",
         L"mine/hop",
         {{Who::Nobody, L"shared/planted", L"mine/file"},
          {Who::Caller, L"mine/hop", L"shared/planted"}},
         false},
        {"the caller's link through a directory link that nobody planted",
         L"shared/report",
         {{Who::Nobody, L"shared/box", L"mine"},
          {Who::Caller, L"shared/report", L"box/file", true}},
         false},
    };
    struct Caller {
        const char* label;
        std::optional<Owner> account; // none: the administrator, in this process
    };
    std::vector<Caller> callers{{"the administrator", std::nullopt}};
    if (std::optional<Owner> second = SecondAccount())
        callers.push_back({"a second account", second});
    else
        ADD_FAILURE() << "no second account (daemon) to copy as";
    Owner nobody = *OtherAccount();
    int index = 0;
    for (const Caller& caller : callers) {
        SCOPED_TRACE(caller.label);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.label);
            std::wstring name = L"row" + std::to_wstring(index++);
            MakeRowTree(name, caller.account);
            for (const Link& link : row.links) {
                std::optional<Owner> owner = link.owner == Who::Nobody   ? nobody
                                             : link.owner == Who::Caller ? caller.account
                                                                         : std::nullopt;
                std::wstring text = link.asWritten ? link.text : At(name + L"/" + link.text);
                ASSERT_TRUE(Plant(owner, text, At(name + L"/" + link.at)));
            }
            Entries shared = Left(name + L"/shared"), mine = Left(name + L"/mine");

            EXPECT_EQ(CopyAs(caller.account, At(name + L"/source"), At(name + L"/" + row.target)),
                      row.copied);
            EXPECT_EQ(ReadFile(name + L"/secret/file"), kRootOnly) << "the sentinel is whole";
            EXPECT_EQ(ReadFile(name + L"/mine/file"), row.copied ? kNew : kMine);
            EXPECT_FALSE(Exists(name + L"/mine/absent")) << "nothing made through a link";
            EXPECT_EQ(Left(name + L"/shared"), shared) << "nothing made or left beside";
            EXPECT_EQ(Left(name + L"/mine"), mine) << "nothing made or left beside";
            EXPECT_EQ(Left(name + L"/secret"), Entries{L"file"});
            EXPECT_TRUE(fs::is_symlink(PathOf(name + L"/" + row.target))) << "still a link";
        }
    }
}

// The caller's own link names a file in a directory of nobody's in the shared directory;
// nobody swaps that directory for a link to the administrator's directory and back, as fast
// as it can, while the administrator copies onto the link again and again. A copy that
// resolved the link by its path and then wrote by the path would sooner or later write the
// sentinel; every copy here goes into the box or gives false.
TEST_F(CopyLinkTest, ADirectorySwappedForALinkDuringTheCopyNeverLeadsItOutside) {
    std::string why = WhyNotHere();
    if (!why.empty())
        GTEST_SKIP() << why;
    constexpr long kRaceMilliseconds = 3000;
    Owner nobody = *OtherAccount();
    MakeRowTree(L"race", std::nullopt);
    WriteFile(L"race/shared/box/file", "the box's");
    ASSERT_TRUE(SetOwner(PathOf(L"race/shared/box"), nobody, &why)) << why;
    ASSERT_TRUE(SetOwner(PathOf(L"race/shared/box/file"), nobody, &why)) << why;
    ASSERT_TRUE(Plant(std::nullopt, L"box/file", At(L"race/shared/report")));

    zyl::platform::ChildProcess swapper;
    ASSERT_TRUE(StartCopyHelper(swapper, {L"swap-as", std::to_wstring(nobody.user),
                                          std::to_wstring(nobody.group), At(L"race/shared/box"),
                                          At(L"race/shared/away"), At(L"race/secret"),
                                          std::to_wstring(kRaceMilliseconds)}));
    int copied = 0, refused = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRaceMilliseconds);
    while (std::chrono::steady_clock::now() < end) {
        (Copy(L"race/source", L"race/shared/report") ? copied : refused)++;
        ASSERT_EQ(ReadFile(L"race/secret/file"), kRootOnly)
            << "after " << copied << " copies and " << refused << " refusals";
    }
    int exitCode = -1;
    ASSERT_TRUE(swapper.Wait(30 * 1000, exitCode));
    EXPECT_EQ(exitCode, 0) << "the swapper made no swap";
    EXPECT_EQ(ReadFile(L"race/secret/file"), kRootOnly);
    EXPECT_EQ(Left(L"race/secret"), Entries{L"file"}) << "nothing made in the secret directory";
    EXPECT_GT(copied + refused, 0);
    EXPECT_EQ(Left(L"race/shared/box"), Entries{L"file"});
    std::string box = ReadFile(L"race/shared/box/file");
    EXPECT_TRUE(box == kNew || box == "the box's") << box;
    std::cout << "[ race     ] " << copied << " copies into the box, " << refused
              << " refused while the box was swapped\n";
}

} // namespace
} // namespace zyltest
