// After an operation reports a failure, errno (POSIX) or the thread's last error (Windows)
// holds why: the code of the system call that failed, or the module's own code for a
// refusal. Each row sets a failure up the way it happens and checks the code.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "ZYLFileHandler.h"
#include "support/AccountRun.h"
#include "support/Faults.h"
#include "support/Scratch.h"
#include "support/Wine.h"
#include "zyl/platform/FailureCode.h"

namespace {

namespace fs = std::filesystem;
using ZYL::Devices::IBinaryIOHandler;
using ZYL::Devices::Sys;
using ZYL::Devices::ZYLFileHandler;
using ZYL::Objects::KString;
using ZYL::Objects::ListOfStrings;
using zyl::platform::LastFailure;
using zyl::platform::Refusal;
using zyl::platform::RefusalCode;
using zyl::platform::SetLastFailure;

// The Win32 codes that the rows expect, by their names in the system's headers.
constexpr int kWinFileNotFound = 2;      // ERROR_FILE_NOT_FOUND
constexpr int kWinPathNotFound = 3;      // ERROR_PATH_NOT_FOUND
constexpr int kWinAccessDenied = 5;      // ERROR_ACCESS_DENIED
constexpr int kWinSharingViolation = 32; // ERROR_SHARING_VIOLATION
constexpr int kWinInvalidName = 123;     // ERROR_INVALID_NAME
constexpr int kWinDirectory = 267;       // ERROR_DIRECTORY: the name is no directory
constexpr int kNotShown = -1;            // the platform cannot show the row

#if defined(_WIN32)
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

class FailureReasonTest : public zyltest::ScratchTest {
protected:
    // One failure: set up under dir (an empty directory of the row's own), then the
    // operation, which answers whether it succeeded. The code a platform documents for it;
    // kNotShown where the platform cannot set the failure up, with the reason.
    struct Row {
        const char* label;
        std::function<std::string(const std::wstring& dir)> arrange; // a reason to skip, or ""
        std::function<bool(ZYLFileHandler& handler, const std::wstring& dir)> fails;
        int posix;
        int windows;
        const char* whyNotShown; // on the platform whose code is kNotShown
        int wine = 0;            // where wine gives another code than Windows: that one
    };

    void Check(const std::vector<Row>& rows) {
        std::string skipped;
        int index = 0;
        for (const Row& row : rows) {
            SCOPED_TRACE(row.label);
            std::wstring dir = L"row" + std::to_wstring(index++) + L"/";
            MakeDirs(dir);
            int expected = kWindows ? row.windows : row.posix;
            if (kWindows && row.wine != 0 && zyltest::RunningUnderWine())
                expected = row.wine;
            std::string why = expected == kNotShown ? row.whyNotShown : row.arrange(At(dir));
            if (!why.empty()) {
                skipped += std::string("; ") + row.label + ": " + why;
                continue;
            }
            ZYLFileHandler handler;
            SetLastFailure(0);
            EXPECT_FALSE(row.fails(handler, At(dir)));
            EXPECT_EQ(LastFailure(), expected);
            // The sentinel beside every row stays whole.
            EXPECT_EQ(ReadFile(L"sentinel"), "kept");
        }
        if (!skipped.empty())
            std::printf("not shown here%s\n", skipped.c_str());
    }

    void SetUp() override {
        ScratchTest::SetUp();
        WriteFile(L"sentinel", "kept");
    }
    void TearDown() override {
        // Rows leave read-only entries and mounts behind; the fixture removes the rest.
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(Root(), ignored))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        ScratchTest::TearDown();
    }
};

void WriteAt(const std::wstring& path, const std::string& content) {
    std::ofstream(fs::path(path), std::ios::binary) << content;
}

std::string Nothing(const std::wstring&) {
    return "";
}

KString K(const std::wstring& text) {
    return KString(text.c_str());
}

// A missing entry: the system's own code, whichever operation meets it.
TEST_F(FailureReasonTest, MissingPaths) {
    Check({
        {"DelFile of a missing file", Nothing,
         [](ZYLFileHandler& h, const std::wstring& d) { return h.DelFile(K(d + L"missing")); },
         ENOENT, kWinFileNotFound, ""},
        {"DoFileCopy from a missing source", Nothing,
         [](ZYLFileHandler& h, const std::wstring& d) {
             return h.DoFileCopy(K(d + L"missing"), K(d + L"target"));
         },
         ENOENT, kWinFileNotFound, ""},
        {"DeleteDirectory of a missing directory", Nothing,
         [](ZYLFileHandler& h, const std::wstring& d) {
             return h.DeleteDirectory(K(d + L"missing"));
         },
         ENOENT, kWinFileNotFound, ""},
        {"FindFiles of a missing directory", Nothing,
         [](ZYLFileHandler& h, const std::wstring& d) {
             ListOfStrings names;
             h.FindFiles(K(d + L"missing"), names, false);
             return names.Count() != 0;
         },
         ENOENT, kWinPathNotFound, ""},
        {"FindFile of a missing absolute name", Nothing,
         [](ZYLFileHandler& h, const std::wstring& d) {
             KString name = K(d + L"missing");
             std::unique_ptr<KString> found(h.FindFile(&name, 0));
             return found != nullptr;
         },
         ENOENT, kWinFileNotFound, ""},
        {"MakeDirectory below a file",
         [](const std::wstring& d) {
             WriteAt(d + L"file", "");
             return std::string();
         },
         [](ZYLFileHandler& h, const std::wstring& d) {
             KString path = K(d + L"file/sub");
             return h.MakeDirectory(&path);
         },
         ENOTDIR, kWinPathNotFound, ""},
        {"a stream in a missing directory has no file", Nothing,
         [](ZYLFileHandler& h, const std::wstring& d) {
             KString path = K(d + L"missing/file");
             IBinaryIOHandler* stream = h.NewBinaryIOHandler(path, true);
             bool open = stream && stream->Size() != 0xFFFFFFFFu;
             int code = LastFailure();
             if (stream)
                 stream->Delete();
             SetLastFailure(code);
             return open;
         },
         ENOENT, kWinPathNotFound, ""},
    });
}

// A file where a directory is needed.
TEST_F(FailureReasonTest, NotADirectory) {
    auto file = [](const std::wstring& d) {
        WriteAt(d + L"file", "content");
        return std::string();
    };
    Check({
        {"DeleteDirectory of a file", file,
         [](ZYLFileHandler& h, const std::wstring& d) { return h.DeleteDirectory(K(d + L"file")); },
         ENOTDIR, kWinDirectory, ""},
        {"FindFiles of a file", file,
         [](ZYLFileHandler& h, const std::wstring& d) {
             ListOfStrings names;
             h.FindFiles(K(d + L"file"), names, false);
             return names.Count() != 0;
         },
         ENOTDIR, kWinDirectory, "", kWinInvalidName},
    });
}

// A text that names nothing the system can hold (POSIX; Windows holds any UTF-16).
TEST_F(FailureReasonTest, UnwritableNames) {
    std::wstring lone(1, static_cast<wchar_t>(0xD800));
    Check({
        {"DelFile of a lone surrogate", Nothing,
         [lone](ZYLFileHandler& h, const std::wstring& d) { return h.DelFile(K(d + lone)); },
         EILSEQ, kNotShown, "Windows holds any UTF-16 as a name"},
        {"MakeDirectory of a lone surrogate", Nothing,
         [lone](ZYLFileHandler& h, const std::wstring& d) {
             KString path = K(d + lone);
             return h.MakeDirectory(&path);
         },
         EILSEQ, kNotShown, "Windows holds any UTF-16 as a name"},
    });
}

// Another user's directory that this user may not change: run as that user. Windows: a
// read-only file, which DeleteFileW refuses to everyone.
TEST_F(FailureReasonTest, PermissionDenied) {
    std::optional<zyltest::Owner> other = zyltest::OtherAccount();
    auto asOther = [other](std::function<bool(ZYLFileHandler&)> work) -> bool {
        std::string why;
        int code = zyltest::RunAsAccount(
            *other,
            [&work] {
                ZYLFileHandler handler;
                SetLastFailure(0);
                return work(handler) ? 0 : LastFailure();
            },
            &why);
        SetLastFailure(code);
        return code <= 0;
    };
    auto closed = [other](const std::wstring& d) -> std::string {
        if (kWindows) {
            WriteAt(d + L"file", "content");
            fs::permissions(d + L"file", fs::perms::owner_read, fs::perm_options::replace);
            return "";
        }
        if (!other)
            return "no second account here";
        if (!zyltest::RunningAsAdministrator())
            return "a second account needs administrator rights";
        // The directory is root's, 0755: the other user may enter it and change nothing.
        WriteAt(d + L"file", "content");
        fs::create_directories(d + L"sub/inner");
        WriteAt(d + L"sub/inner/file", "content");
        return "";
    };
    Check({
        {"DelFile in a directory that only its owner may change", closed,
         [asOther](ZYLFileHandler& h, const std::wstring& d) {
             if (kWindows)
                 return h.DelFile(K(d + L"file"));
             return asOther([d](ZYLFileHandler& mine) { return mine.DelFile(K(d + L"file")); });
         },
         EACCES, kWinAccessDenied, ""},
        {"MakeDirectory in it", closed,
         [asOther](ZYLFileHandler&, const std::wstring& d) {
             return asOther([d](ZYLFileHandler& mine) {
                 KString path = K(d + L"new/deeper");
                 return mine.MakeDirectory(&path);
             });
         },
         EACCES, kNotShown, "wine runs every process as one user"},
        {"DoFileCopy into it", closed,
         [asOther](ZYLFileHandler&, const std::wstring& d) {
             return asOther([d](ZYLFileHandler& mine) {
                 return mine.DoFileCopy(K(d + L"file"), K(d + L"copy"));
             });
         },
         EACCES, kNotShown, "wine runs every process as one user"},
        {"DeleteDirectory of a tree in it", closed,
         [asOther](ZYLFileHandler&, const std::wstring& d) {
             return asOther(
                 [d](ZYLFileHandler& mine) { return mine.DeleteDirectory(K(d + L"sub")); });
         },
         EACCES, kNotShown, "wine runs every process as one user"},
        // The user's own tree with one directory of root's inside: the directories above it
        // are not empty in the end, but what failed first is the file in root's directory.
        {"DeleteDirectory of an own tree: the entry that could not go, not the rest",
         [closed, other](const std::wstring& d) -> std::string {
             std::string why = closed(d);
             if (!why.empty())
                 return why;
             fs::create_directories(d + L"own/sub/roots");
             WriteAt(d + L"own/sub/roots/file", "content");
             WriteAt(d + L"own/sub/mine", "content");
             for (const wchar_t* mine : {L"own", L"own/sub", L"own/sub/mine"})
                 if (!zyltest::SetOwner(d + mine, *other, &why))
                     return why;
             return "";
         },
         [asOther](ZYLFileHandler&, const std::wstring& d) {
             return asOther(
                 [d](ZYLFileHandler& mine) { return mine.DeleteDirectory(K(d + L"own/sub")); });
         },
         EACCES, kNotShown, "wine runs every process as one user"},
    });
}

// A file that another holds open so that nobody else may open it: Windows' sharing rules.
// POSIX has no such open.
TEST_F(FailureReasonTest, FileHeldOpenByAnother) {
    std::vector<std::unique_ptr<zyltest::ExclusiveOpen>> held;
    auto hold = [&held](const std::wstring& d) -> std::string {
        fs::create_directories(d + L"tree/sub");
        WriteAt(d + L"tree/sub/held", "content");
        WriteAt(d + L"tree/other", "content");
        held.push_back(std::make_unique<zyltest::ExclusiveOpen>(d + L"tree/sub/held"));
        return held.back()->Why();
    };
    const char* posix = "POSIX has no open that keeps others out";
    Check({
        {"DelFile of the file", hold,
         [](ZYLFileHandler& h, const std::wstring& d) {
             return h.DelFile(K(d + L"tree/sub/held"));
         },
         kNotShown, kWinSharingViolation, posix},
        {"DeleteDirectory of its tree: the file's reason, not the directories' above it", hold,
         [](ZYLFileHandler& h, const std::wstring& d) { return h.DeleteDirectory(K(d + L"tree")); },
         kNotShown, kWinSharingViolation, posix},
    });
    held.clear();
}

// A real file system of 1 MiB that fills up.
TEST_F(FailureReasonTest, FullFileSystem) {
    std::vector<std::unique_ptr<zyltest::SmallFileSystem>> mounts;
    auto small = [&mounts](const std::wstring& d) -> std::string {
        fs::create_directories(d + L"small");
        WriteAt(d + L"big", std::string(2 * 1024 * 1024, 'x'));
        mounts.push_back(std::make_unique<zyltest::SmallFileSystem>(d + L"small", 1024 * 1024));
        return mounts.back()->Why();
    };
    Check({
        {"DoFileCopy of 2 MiB onto it", small,
         [](ZYLFileHandler& h, const std::wstring& d) {
             return h.DoFileCopy(K(d + L"big"), K(d + L"small/copy"));
         },
         ENOSPC, kNotShown, "wine cannot mount a file system"},
        {"a stream's 2 MiB onto it: Size() after the last write", small,
         [](ZYLFileHandler& h, const std::wstring& d) {
             KString path = K(d + L"small/stream");
             IBinaryIOHandler* stream = h.NewBinaryIOHandler(path, true);
             if (!stream)
                 return true;
             std::string block(64 * 1024, 'y');
             bool all = true;
             for (int i = 0; i < 32; ++i)
                 all = stream->WriteBytes(block.data(), static_cast<int>(block.size())) ==
                           static_cast<int>(block.size()) &&
                       all;
             bool stored = stream->Size() != 0xFFFFFFFFu && all;
             int code = LastFailure();
             stream->Delete();
             SetLastFailure(code);
             return stored;
         },
         ENOSPC, kNotShown, "wine cannot mount a file system"},
    });
}

// Temporary storage refuses a sweep root that is a link, or another user's: the module's
// own codes. POSIX only: on Windows the temp root is the user's own.
TEST_F(FailureReasonTest, RefusedTemporaryStorage) {
    std::optional<zyltest::Owner> other = zyltest::OtherAccount();
    const char* notOnWindows = "Windows' temp root is the user's own: nothing is refused there";
    Check({
        {"GetActivatedTempDir with the sweep root a link",
         [](const std::wstring& d) {
             fs::create_directories(d + L"root");
             fs::create_directories(d + L"elsewhere");
             fs::create_directory_symlink(d + L"elsewhere", d + L"root/zyl");
             return std::string();
         },
         [](ZYLFileHandler& h, const std::wstring& d) {
             Sys::SetApplicationTempDirectory(K(d + L"root/"));
             std::unique_ptr<KString> activated(h.GetActivatedTempDir());
             return activated != nullptr;
         },
         RefusalCode(Refusal::RefusedLink), kNotShown, notOnWindows},
        {"GetActivatedTempDir with the sweep root another user's",
         [other](const std::wstring& d) -> std::string {
             if (!other)
                 return "no second account here";
             std::string why;
             fs::create_directories(d + L"root/zyl");
             if (!zyltest::SetOwner(d + L"root/zyl", *other, &why))
                 return why;
             return "";
         },
         [](ZYLFileHandler& h, const std::wstring& d) {
             Sys::SetApplicationTempDirectory(K(d + L"root/"));
             std::unique_ptr<KString> activated(h.GetActivatedTempDir());
             return activated != nullptr;
         },
         RefusalCode(Refusal::RefusedTempRoot), kNotShown, notOnWindows},
    });
}

} // namespace
