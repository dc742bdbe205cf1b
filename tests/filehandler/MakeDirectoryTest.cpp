// MakeDirectory: one directory, or a directory with its missing parents.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "ZYLFileHandler.h"
#include "filehandler/FileSystemSupport.h"
#include "support/Scratch.h"

namespace {

namespace fs = std::filesystem;
using ZYL::Devices::ZYLFileHandler;
using ZYL::Objects::KString;

class MakeDirectoryTest : public zyltest::ScratchTest {
protected:
    bool Make(const std::wstring& path) {
        KString text(path.c_str());
        return handler.MakeDirectory(&text);
    }
    ZYLFileHandler handler;
};

TEST_F(MakeDirectoryTest, NullAndEmptyGiveFalse) {
    EXPECT_FALSE(handler.MakeDirectory(nullptr));
    KString empty;
    EXPECT_FALSE(handler.MakeDirectory(&empty));
}

TEST_F(MakeDirectoryTest, ThreeMissingLevelsAreMadeWithOrWithoutAFinalSeparator) {
    const wchar_t* const spellings[] = {L"a/b/c", L"a/b/c/", L"a\\b\\c", L"a\\b\\c\\", L"a/b\\c"};
    for (const wchar_t* spelling : spellings) {
        SCOPED_TRACE(zyltest::Show(spelling));
        EXPECT_TRUE(Make(At(spelling)));
        EXPECT_TRUE(fs::is_directory(At(L"a/b/c")));
        EXPECT_EQ(Names(L""), std::vector<std::wstring>{L"a"});
        EXPECT_EQ(Names(L"a/b/c"), std::vector<std::wstring>{});
        fs::remove_all(At(L"a"));
    }
}

TEST_F(MakeDirectoryTest, AnExistingEntryOfTheNameCountsAsMade) {
    MakeDirs(L"dir");
    WriteFile(L"file", "content");
    EXPECT_TRUE(Make(At(L"dir")));
    EXPECT_TRUE(Make(At(L"dir/")));
    EXPECT_TRUE(Make(At(L"file")));
    // The file is not looked at, and no directory takes its place.
    EXPECT_TRUE(fs::is_regular_file(At(L"file")));
    EXPECT_EQ(ReadFile(L"file"), "content");
}

TEST_F(MakeDirectoryTest, AFileInThePlaceOfAParentGivesFalse) {
    // The parent "exists", so the retry finds the parent missing once more: that ends the
    // call instead of asking for the parent again and again.
    WriteFile(L"file");
    EXPECT_FALSE(Make(At(L"file/sub")));
    EXPECT_FALSE(Make(At(L"file/sub/deeper/")));
    EXPECT_TRUE(fs::is_regular_file(At(L"file")));
}

// Records every call and passes it on.
class RecordingHandler : public ZYLFileHandler {
public:
    bool MakeDirectory(KString* path) override {
        calls.push_back(path ? path->ToChars() : L"(null)");
        return ZYLFileHandler::MakeDirectory(path);
    }
    std::vector<std::wstring> calls;
};

TEST_F(MakeDirectoryTest, ParentsAndTheRetryGoThroughTheHandler) {
    RecordingHandler recording;
    KString path(At(L"a/b/c").c_str());
    EXPECT_TRUE(recording.MakeDirectory(&path));
    // Each parent keeps its final separator; "a/" is made at once, its parent existing;
    // each level that waited for its parent is then tried once more on the way down.
    std::vector<std::wstring> expected = {At(L"a/b/c"), At(L"a/b/"), At(L"a/"), At(L"a/b/"),
                                          At(L"a/b/c")};
    EXPECT_EQ(recording.calls, expected);
}

TEST_F(MakeDirectoryTest, ADriveOrRootThatCannotBeMadeEndsTheClimb) {
    // A path on a drive that does not exist (Windows) or under a directory that cannot be
    // made (POSIX: a name inside /proc) climbs to its root and gives false.
#ifdef _WIN32
    const wchar_t* path = L"Q:/zyl/missing/levels";
    if (fs::exists(L"Q:/"))
        GTEST_SKIP() << "drive Q: exists here";
#else
    const wchar_t* path = L"/proc/zyl-missing/levels";
#endif
    KString text(path);
    EXPECT_FALSE(handler.MakeDirectory(&text));
}

} // namespace
