// ExeDirectory, CurrentDirectory, TempDirectory and IsDirectory.
#include <gtest/gtest.h>

#include <filesystem>

#include "ZYLFileHandler.h"
#include "filehandler/FileSystemSupport.h"
#include "support/Scratch.h"

namespace {

namespace fs = std::filesystem;
using ZYL::Devices::Sys;
using ZYL::Devices::ZYLFileHandler;
using ZYL::Objects::KString;
using zyltest::OwnedKString;
using zyltest::TextOf;

#ifdef _WIN32
// As a constant in plain if statements, it keeps both branches compiled on both platforms, so each
// branch must build everywhere, even where it never runs.
constexpr bool kWindows = true;
const char* const kTempVariable = "TMP"; // GetTempPathW reads TMP before TEMP
#else
constexpr bool kWindows = false;
const char* const kTempVariable = "TMPDIR";
#endif

// Moves the process into a directory for its lifetime and back afterwards.
class ScopedCurrentDirectory {
public:
    // The old directory is read in the initializer, before the body moves the process; read
    // afterwards, it would be the new one and the destructor would lead nowhere.
    explicit ScopedCurrentDirectory(const fs::path& directory) : mOld(fs::current_path()) {
        fs::current_path(directory);
    }
    // This also runs when a failed ASSERT leaves the test early. The current directory belongs to
    // the whole process, so later tests would otherwise start in this one's.
    ~ScopedCurrentDirectory() { fs::current_path(mOld); }

private:
    fs::path mOld;
};

// Only the forward slash counts, since the paths tested here are expected in that form. The empty
// check comes first because back() on an empty string is undefined.
bool EndsWithSlash(const std::wstring& text) {
    return !text.empty() && text.back() == L'/';
}

class DirectoriesTest : public zyltest::ScratchTest {
protected:
    ZYLFileHandler handler;
};

TEST_F(DirectoriesTest, ExeDirectoryIsTheDirectoryOfThisTestProgram) {
    OwnedKString directory(handler.ExeDirectory());
    // A null result ends the test here, before its text is read.
    ASSERT_TRUE(directory);
    std::wstring text = TextOf(directory);
    EXPECT_TRUE(EndsWithSlash(text)) << zyltest::Show(text);
    EXPECT_EQ(text.find(L'\\'), std::wstring::npos) << zyltest::Show(text);
    // The text already ends with a slash, so the program's name is appended directly. The name is
    // fixed here: renaming the test executable means changing this line too.
    EXPECT_TRUE(
        fs::is_regular_file(text + (kWindows ? L"filesystem_test.exe" : L"filesystem_test")))
        << zyltest::Show(text);
}

TEST_F(DirectoriesTest, CurrentDirectoryFollowsTheProcessAndEndsWithSlash) {
    MakeDirs(L"inner");
    {
        // The guard ends with its block, so the second block starts from the directory the test
        // began in, not from inner.
        ScopedCurrentDirectory inside(At(L"inner"));
        OwnedKString current(handler.CurrentDirectory());
        EXPECT_EQ(TextOf(current), At(L"inner/"));
    }
    {
        // A change shows in the next call: nothing is cached.
        ScopedCurrentDirectory inside(Root());
        OwnedKString current(handler.CurrentDirectory());
        EXPECT_EQ(TextOf(current), Root());
    }
}

TEST_F(DirectoriesTest, CurrentDirectoryAtARootEndsWithTwoSlashesOnWindowsAndOneOnPosix) {
    // Windows writes a drive root with its separator and "/" is appended all the same:
    // C://. A path built on POSIX never holds two separators in a row: the root is "/".
    fs::path root = fs::path(Root()).root_path();
    ScopedCurrentDirectory atRoot(root);
    OwnedKString current(handler.CurrentDirectory());
    // generic_wstring spells the root with forward slashes, so only the slash added for Windows
    // can make the difference between the two platforms.
    EXPECT_EQ(TextOf(current), root.generic_wstring() + (kWindows ? L"/" : L""));
}

TEST_F(DirectoriesTest, ApplicationTempDirectoryComesBackAsItStands) {
    // Backslashes, no final separator and a directory that does not exist: all kept.
    std::wstring given = At(L"app\\temp");
    // The setting is static while the handler already exists, so TempDirectory has to read it at
    // the time of the call and not when the handler is built.
    Sys::SetApplicationTempDirectory(KString(given.c_str()));
    OwnedKString temp(handler.TempDirectory());
    EXPECT_EQ(TextOf(temp), given);
    EXPECT_FALSE(Exists(L"app"));
}

TEST_F(DirectoriesTest, TheRootFromTheEnvironmentEndsWithSlashAndExists) {
    // The directory must exist before the call: POSIX passes over a variable that names none.
    MakeDirs(L"tmp");
    zyltest::ScopedEnvironment variable(kTempVariable, zyltest::Show(At(L"tmp")));
    Sys::SetApplicationTempDirectory(KString()); // empty: the platform's root is used
    OwnedKString temp(handler.TempDirectory());
    // The variable holds the path without a final slash, so the slash expected here is the call's
    // own.
    EXPECT_EQ(TextOf(temp), At(L"tmp/"));
}

TEST_F(DirectoriesTest, AMissingRootIsMadeOnWindowsAndPassedOverOnPosix) {
    // On Windows the separators are turned and a final slash is added: made\by\call comes back as
    // made/by/call/. The test relies on no application temp directory being set, since that one
    // would come back instead.
    zyltest::ScopedEnvironment variable(kTempVariable, zyltest::Show(At(L"made\\by\\call")));
    OwnedKString temp(handler.TempDirectory());
    ASSERT_TRUE(temp);
    std::wstring text = TextOf(temp);
    EXPECT_TRUE(EndsWithSlash(text)) << zyltest::Show(text);
    if (kWindows) {
        // Windows takes the variable as it stands; the call makes the directory.
        EXPECT_EQ(text, At(L"made/by/call/"));
        EXPECT_TRUE(fs::is_directory(At(L"made/by/call")));
    } else {
        // POSIX takes $TMPDIR only when it names a directory; otherwise the user's own.
        EXPECT_EQ(text.rfind(L"/tmp/zyl-", 0), 0u) << zyltest::Show(text);
        EXPECT_FALSE(Exists(L"made"));
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(text.substr(0, text.size() - 1))));
    }
}

TEST_F(DirectoriesTest, PosixFallsBackToAPrivateRootOfTheUsersOwn) {
    if (kWindows)
        GTEST_SKIP() << "the private root under /tmp is POSIX's";
    WriteFile(L"not-a-directory");
    // No value leaves the variable unset, which differs from set but empty. The last value names
    // something that exists but is a file, so a check for existence alone would not pass.
    for (std::optional<std::string> value :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>(zyltest::Show(At(L"not-a-directory")))}) {
        SCOPED_TRACE(value ? "TMPDIR=\"" + *value + "\"" : "TMPDIR unset");
        zyltest::ScopedEnvironment variable("TMPDIR", value);
        OwnedKString temp(handler.TempDirectory());
        ASSERT_TRUE(temp);
        std::wstring text = TextOf(temp);
        EXPECT_EQ(text.rfind(L"/tmp/zyl-", 0), 0u) << zyltest::Show(text);
        EXPECT_TRUE(EndsWithSlash(text));
        // The final slash is cut off because with it the system would follow a link of that name;
        // without it symlink_status reports the link itself, and the directory check below fails.
        fs::file_status status = fs::symlink_status(text.substr(0, text.size() - 1));
        EXPECT_TRUE(fs::is_directory(status));
        // The mask keeps the bits of group and others: mode 0700 leaves 0 and passes, 0750 leaves
        // 050 and fails.
        EXPECT_EQ(status.permissions() & (fs::perms::group_all | fs::perms::others_all),
                  fs::perms::none);
    }
}

TEST_F(DirectoriesTest, AnOverlongRootFromWindowsGivesNull) {
    if (!kWindows)
        GTEST_SKIP() << "POSIX roots have no length limit";
    // GetTempPathW leaves the buffer unwritten for an answer beyond 260 units.
    zyltest::ScopedEnvironment variable("TMP", zyltest::Show(At(std::wstring(300, L'x'))));
    // The last name alone is 300 units, so the answer is over the limit however short the scratch
    // path before it is.
    OwnedKString temp(handler.TempDirectory());
    EXPECT_FALSE(temp) << zyltest::Show(TextOf(temp));
}

// Records the paths that reach MakeDirectory, and makes nothing.
class RecordingMakeHandler : public ZYLFileHandler {
public:
    // A null path is recorded as a text of its own, so it shows up as a mismatch in the test
    // instead of a crash.
    bool MakeDirectory(KString* path) override {
        made.push_back(path ? path->ToChars() : L"(null)");
        return false;
    }
    std::vector<std::wstring> made;
};

TEST_F(DirectoriesTest, TempDirectoryMakesTheRootThroughTheHandler) {
    MakeDirs(L"tmp");
    zyltest::ScopedEnvironment variable(kTempVariable, zyltest::Show(At(L"tmp")));
    RecordingMakeHandler recording;
    OwnedKString temp(recording.TempDirectory());
    ASSERT_TRUE(temp);
    // One call is expected, with the very text that is returned, final slash included. It goes out
    // although the root exists already, and the false it gets back does not turn the result into
    // null.
    EXPECT_EQ(recording.made, std::vector<std::wstring>{TextOf(temp)});
}

TEST_F(DirectoriesTest, TempDirectoryWithAnApplicationDirectoryMakesNothing) {
    Sys::SetApplicationTempDirectory(KString(L"somewhere"));
    RecordingMakeHandler recording;
    OwnedKString temp(recording.TempDirectory());
    EXPECT_EQ(TextOf(temp), L"somewhere");
    EXPECT_TRUE(recording.made.empty());
}

TEST_F(DirectoriesTest, IsDirectoryIsTrueOnlyForAnExistingDirectory) {
    MakeDirs(L"dir");
    WriteFile(L"file");
    struct Case {
        std::wstring path;
        bool directory;
    };
    // A final separator of either kind is accepted. The empty path must not be taken for the
    // current directory, which does exist.
    const Case cases[] = {
        {At(L"dir"), true},   {At(L"dir/"), true},     {At(L"dir\\"), true},        {Root(), true},
        {At(L"file"), false}, {At(L"missing"), false}, {At(L"missing/dir"), false}, {L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(zyltest::Show(c.path));
        KString path(c.path.c_str());
        EXPECT_EQ(handler.IsDirectory(&path), c.directory);
    }
    EXPECT_FALSE(handler.IsDirectory(nullptr));
}

} // namespace
