// DoFileCopy onto an existing target: a failure leaves the target whole and nothing beside
// it, and the replace keeps what the target was (a link, a second name, an owner, an
// extended attribute); where it cannot, the copy goes in place.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "filehandler/CopyFixture.h"
#include "filehandler/CopyHelper.h"
#include "filehandler/FileSystemSupport.h"
#include "filehandler/SparseFiles.h"
#include "support/Faults.h"
#include "zyl/platform/Process.h"

namespace zyltest {
namespace {

namespace fs = std::filesystem;
using Entries = std::vector<std::wstring>;

const std::string kOld(300 * 1024, 'o');
const std::string kNew(1024 * 1024, 'n');

using Held = std::shared_ptr<void>;

// Sets a fault up in a row's directory and holds it in held; the reason when it cannot.
using Arm = std::function<std::string(const fs::path& row, Held& held)>;

template <typename Fault, typename... Arguments>
std::string Hold(Held& held, Arguments&&... arguments) {
    auto fault = std::make_shared<Fault>(std::forward<Arguments>(arguments)...);
    held = fault;
    return fault->Why();
}

// Where a row's fault or target exists at all: a file-size limit, a mount, an extended
// attribute or an owner number are POSIX's; an open that keeps others out is Windows'. A row
// of the other platform is passed over; one that this machine cannot set up is reported as
// skipped with its reason.
enum class On { Both, Posix, Windows };

bool RunsHere(On on) {
#ifdef _WIN32
    return on != On::Posix;
#else
    return on != On::Windows;
#endif
}

class CopyReplaceTest : public CopyTest {};

TEST_F(CopyReplaceTest, AFailedCopyLeavesTheOldTargetWholeAndNothingBesideIt) {
    struct Row {
        const char* label;
        On on;
        Arm arm; // after the source and the empty target directory, before the target
        // A source of 4 MiB that holds 1 MiB of data between holes, in place of kNew.
        bool sparseSource = false;
    };
    const Row rows[] = {
        {"a file-size limit below the source's size", On::Posix,
         [](const fs::path&, Held& held) { return Hold<FileSizeLimit>(held, 512 * 1024); }},
        {"a source that vanished before the copy", On::Both,
         [](const fs::path& row, Held&) {
             fs::remove(row / "source");
             return std::string();
         }},
        {"a file system of 1 MiB that cannot take the new file beside the old", On::Posix,
         [](const fs::path& row, Held& held) {
             return Hold<SmallFileSystem>(held, row / "dir", 1024 * 1024);
         }},
        {"a source that another holds open exclusively", On::Windows,
         [](const fs::path& row, Held& held) { return Hold<ExclusiveOpen>(held, row / "source"); }},
        // The data fits below the limit; the length that the holes give the copy does not.
        {"a file-size limit below a sparse source's length", On::Posix,
         [](const fs::path&, Held& held) { return Hold<FileSizeLimit>(held, 2 * 1024 * 1024); },
         true},
        {"a file system of 1 MiB that cannot take a sparse source's data", On::Posix,
         [](const fs::path& row, Held& held) {
             return Hold<SmallFileSystem>(held, row / "dir", 1024 * 1024);
         },
         true},
    };
    std::string skipped;
    int index = 0;
    for (const Row& row : rows) {
        if (!RunsHere(row.on))
            continue;
        SCOPED_TRACE(row.label);
        std::wstring name = L"row" + std::to_wstring(index++);
        MakeDirs(name + L"/dir");
        if (row.sparseSource)
            WriteSparse(PathOf(name + L"/source"), 4 * 1024 * 1024,
                        {{0, 512 * 1024}, {1024 * 1024, 512 * 1024}});
        else
            WriteFile(name + L"/source", kNew);
        Held held;
        std::string why = row.arm(PathOf(name), held);
        if (!why.empty()) {
            skipped += std::string("; ") + row.label + ": " + why;
            continue;
        }
        WriteFile(name + L"/dir/target", kOld);
        EXPECT_FALSE(Copy(name + L"/source", name + L"/dir/target"));
        EXPECT_EQ(ReadFile(name + L"/dir/target"), kOld) << "the old target is whole";
        EXPECT_EQ(Left(name + L"/dir"), Entries{L"target"}) << "nothing stays beside it";
    }
    if (!skipped.empty())
        GTEST_SKIP() << "rows not run" << skipped;
}

// What a row expects of the target after the copy.
using Check = std::function<void(const fs::path& row)>;

TEST_F(CopyReplaceTest, TheCopyKeepsWhatTheTargetWas) {
    struct Row {
        const char* label;
        On on;
        const wchar_t* target; // under the row's directory
        Arm arm;               // after the source and dir/target
        Check check;           // besides the new content under the target's name
    };
    const Row rows[] = {
        {"a plain file", On::Both, L"dir/target",
         [](const fs::path&, Held&) { return std::string(); }, [](const fs::path&) {}},
        {"a link to a file in another directory", On::Both, L"links/target",
         [](const fs::path& row, Held&) {
             if (RunningUnderWine())
                 return std::string("links are not planted under wine");
             std::string why;
             fs::create_directories(row / "links");
             MakeLink((row / "dir" / "target").wstring(), (row / "links" / "target").wstring(),
                      false, &why);
             return why;
         },
         [](const fs::path& row) {
             EXPECT_TRUE(fs::is_symlink(row / "links" / "target")) << "the link stays a link";
             EXPECT_EQ(fs::read_symlink(row / "links" / "target"), row / "dir" / "target");
             std::error_code error;
             EXPECT_EQ(std::distance(fs::directory_iterator(row / "links", error),
                                     fs::directory_iterator()),
                       1);
         }},
        {"a file with a second hard link", On::Both, L"dir/target",
         [](const fs::path& row, Held&) {
             std::error_code error;
             fs::create_hard_link(row / "dir" / "target", row / "dir" / "second", error);
             return error ? "cannot make a hard link: " + error.message() : std::string();
         },
         [](const fs::path& row) {
             std::ifstream second(row / "dir" / "second", std::ios::binary);
             std::string content((std::istreambuf_iterator<char>(second)),
                                 std::istreambuf_iterator<char>());
             EXPECT_EQ(content == kNew, true) << "the second name sees the new content";
#ifndef _WIN32 // the Windows runtime's stat counts one link whatever the file has
             EXPECT_EQ(fs::hard_link_count(row / "dir" / "target"), 2u);
#endif
         }},
        {"a file owned by another account", On::Posix, L"dir/target",
         [](const fs::path& row, Held&) {
             std::optional<Owner> other = OtherAccount();
             if (!RunningAsAdministrator() || !other)
                 return std::string("giving a file away needs administrator rights and a "
                                    "second account");
             std::string why;
             SetOwner(row / "dir" / "target", *other, &why);
             return why;
         },
         [](const fs::path& row) {
             EXPECT_TRUE(OwnerOf(row / "dir" / "target") == *OtherAccount()) << "owner kept";
         }},
        {"a file with an extended attribute", On::Posix, L"dir/target",
         [](const fs::path& row, Held&) {
             std::string why;
             SetExtendedAttribute(row / "dir" / "target", "user.zyltest", "kept", &why);
             return why;
         },
         [](const fs::path& row) {
             EXPECT_EQ(ExtendedAttribute(row / "dir" / "target", "user.zyltest"),
                       std::optional<std::string>("kept"));
         }},
        // The directory refuses the new file beside the target: the copy goes in place.
        {"a target in a directory that takes no new file", On::Posix, L"dir/target",
         [](const fs::path& row, Held& held) { return Hold<RefusingDirectory>(held, row / "dir"); },
         [](const fs::path&) {}},
    };
    std::string skipped;
    int index = 0;
    for (const Row& row : rows) {
        if (!RunsHere(row.on))
            continue;
        SCOPED_TRACE(row.label);
        std::wstring name = L"row" + std::to_wstring(index++);
        WriteFile(name + L"/source", kNew);
        WriteFile(name + L"/dir/target", kOld);
        Held held;
        std::string why = row.arm(PathOf(name), held);
        if (!why.empty()) {
            skipped += std::string("; ") + row.label + ": " + why;
            continue;
        }
        Entries before = Left(name + L"/dir");
        EXPECT_TRUE(Copy(name + L"/source", name + L"/" + row.target));
        EXPECT_TRUE(ReadFile(name + L"/" + row.target) == kNew) << "the new content";
        EXPECT_EQ(Left(name + L"/dir"), before) << "nothing stays beside the target";
        row.check(PathOf(name));
    }
    if (!skipped.empty())
        GTEST_SKIP() << "rows not run" << skipped;
}

// The replace would give the new file this account's owner, which the target does not have
// and cannot be given: the copy goes into the target's own file, and the owner stays.
TEST_F(CopyReplaceTest, AnOwnerThatCannotBeGivenMakesTheCopyGoInPlace) {
    std::optional<Owner> other = OtherAccount();
    if (!RunningAsAdministrator() || !other || RunningUnderWine())
        GTEST_SKIP() << "needs administrator rights and a second account to copy as";
    WriteFile(L"source", kNew);
    WriteFile(L"dir/target", kOld);
    std::string why;
    ASSERT_TRUE(SetOwner(PathOf(L"dir"), *other, &why)) << why;
    fs::permissions(PathOf(L"dir/target"),
                    fs::perms::all &
                        ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
    Owner administrator = OwnerOf(PathOf(L"dir/target"));

    zyl::platform::ChildProcess child;
    ASSERT_TRUE(
        StartCopyHelper(child, {L"copy-as", std::to_wstring(other->user),
                                std::to_wstring(other->group), At(L"source"), At(L"dir/target")}));
    int exitCode = -1;
    ASSERT_TRUE(child.Wait(60 * 1000, exitCode));
    EXPECT_EQ(exitCode, 0) << "the copy as the other account succeeds";
    EXPECT_TRUE(ReadFile(L"dir/target") == kNew);
    EXPECT_TRUE(OwnerOf(PathOf(L"dir/target")) == administrator) << "the owner stays";
    EXPECT_EQ(Left(L"dir"), Entries{L"target"});
}

// A FIFO or a device is no file to copy: the copy gives false and never waits for a peer.
TEST_F(CopyReplaceTest, NoRegularFileOnEitherSideGivesFalseWithoutWaiting) {
    WriteFile(L"source", "data");
    WriteFile(L"target", "old");
    std::string why;
    bool fifo = MakeFifo(PathOf(L"fifo"), &why);
    struct Row {
        const char* label;
        std::wstring from, to; // absolute
        bool needsFifo;
    };
    const Row rows[] = {
        {"a FIFO as source", At(L"fifo"), At(L"target"), true},
        {"a FIFO as target", At(L"source"), At(L"fifo"), true},
        {"a device as source", L"/dev/zero", At(L"target"), false},
        {"a device as target", At(L"source"), L"/dev/null", false},
    };
#ifdef _WIN32
    GTEST_SKIP() << "Windows has neither FIFOs nor devices under file names of this kind";
#endif
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        if (row.needsFifo && !fifo) {
            ADD_FAILURE() << "no FIFO: " << why;
            continue;
        }
        auto copied = std::async(std::launch::async, [&] {
            ZYL::Devices::ZYLFileHandler own;
            return own.DoFileCopy(ZYL::Objects::KString(row.from.c_str()),
                                  ZYL::Objects::KString(row.to.c_str()));
        });
        if (copied.wait_for(std::chrono::seconds(1)) != std::future_status::ready) {
            ADD_FAILURE() << "the copy waits on the FIFO";
            // Its peer lets the waiting open go on, so that the test can end.
            if (row.from == At(L"fifo"))
                std::ofstream(PathOf(L"fifo")) << "peer";
            else
                std::ifstream(PathOf(L"fifo")).ignore(1 << 20);
        }
        EXPECT_FALSE(copied.get());
        EXPECT_EQ(ReadFile(L"target"), "old");
        EXPECT_EQ(ReadFile(L"source"), "data");
    }
    EXPECT_EQ(Left(L""), (Entries{L"fifo", L"source", L"target"}));
}

} // namespace
} // namespace zyltest
