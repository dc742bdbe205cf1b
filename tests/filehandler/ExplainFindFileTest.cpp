/*
 * Checks what an explained search reports: the candidates it tries, the stage of each, their order
 * and the one it settles on. The fixture passes a RecordingObserver to ExplainFindFile and
 * compares the recorded tries; the returned string is compared as text, in which no result reads
 * "(null)". Directories are set on the handler and files written under the scratch root before a
 * search, so the files decide where it stops. The last test passes no observer and holds FindFile
 * to the same results.
 */
#include <gtest/gtest.h>

#include "ZYLFileHandler.h"
#include "filehandler/FindFileSupport.h"

namespace {

using ZYL::Devices::FindFileStage;
using ZYL::Objects::KString;
using zyltest::NativePath;
using zyltest::Show;
using zyltest::TakeResult;
using zyltest::Try;
namespace D = ZYL::Devices;

class ExplainFindFileTest : public zyltest::ScratchTest {
protected:
    // A fresh observer for each call keeps the tries of one search out of the next. The result
    // goes through TakeResult even when found is null, because the caller owns what a search
    // returns.
    std::vector<Try> Explain(const std::wstring& name, int flags, std::wstring* found = nullptr) {
        zyltest::RecordingObserver observer;
        KString text(name.c_str());
        std::wstring result = TakeResult(handler.ExplainFindFile(&text, flags, &observer));
        if (found)
            *found = result;
        return observer.tries;
    }

    zyltest::PlacedHandler handler;
};

struct LevelsCase {
    const char* label;
    const wchar_t* exeDirectory;
    std::vector<const wchar_t*> candidates;
};

// Going up a level ends the directory after the last "/" before its final unit; a directory
// with no such "/" has no level above it. Nothing of these exists, so every level is tried.
TEST_F(ExplainFindFileTest, TheExecutableDirectoryIsTriedUpToFourLevelsUp) {
    // Traced for "Q:/a/b": the directory is joined as it stands, giving "Q:/a/blib/x.fx"; cutting
    // after the last "/" before the final "b" gives "Q:/a/", the next cut gives "Q:/", and there
    // the climb ends. In the "D:" row "D:/lib/x.fx" would be a sixth candidate, so it must not
    // appear.
    const LevelsCase cases[] = {
        {"a drive root ends the climb",
         L"C:/Apps/Viewer/bin/",
         {L"C:/Apps/Viewer/bin/lib/x.fx", L"C:/Apps/Viewer/lib/x.fx", L"C:/Apps/lib/x.fx",
          L"C:/lib/x.fx"}},
        {"five levels at most",
         L"D:/a/b/c/d/e/",
         {L"D:/a/b/c/d/e/lib/x.fx", L"D:/a/b/c/d/lib/x.fx", L"D:/a/b/c/lib/x.fx",
          L"D:/a/b/lib/x.fx", L"D:/a/lib/x.fx"}},
        {"no final separator", L"Q:/a/b", {L"Q:/a/blib/x.fx", L"Q:/a/lib/x.fx", L"Q:/lib/x.fx"}},
        {"backslashes are no levels", L"Q:\\a\\b\\", {L"Q:\\a\\b\\lib/x.fx"}},
        {"a lone separator", L"/", {L"/lib/x.fx"}},
        {"an empty directory", L"", {}},
    };
    for (const LevelsCase& c : cases) {
        SCOPED_TRACE(c.label);
        handler.exeDirectory = c.exeDirectory;
        std::vector<Try> expected;
        for (const wchar_t* candidate : c.candidates)
            expected.push_back({FindFileStage::ExeDirectory, candidate, false});
        EXPECT_EQ(Explain(L"lib/x.fx", D::FindInExeDirectory), expected);
    }
}

// Every candidate in the order of the stages, each stage's tries in their own order, and
// nothing after the first that exists.
TEST_F(ExplainFindFileTest, EveryCandidateIsToldInSearchOrderUpToTheMatch) {
    // Six levels deep on purpose: the limit of five ends the climb at "a/b/", so "a/x.fx" is not
    // expected below.
    handler.exeDirectory = At(L"a/b/c/d/e/f/");
    handler.tempDirectory = At(L"temp/");
    handler.currentDirectory = At(L"current/");
    handler.AddShaderPath(KAt(L"s1/"));
    handler.AddShaderPath(KAt(L"s2/"));
    handler.AddShaderIncludePath(KAt(L"inc/"));
    handler.AddImagePath(KAt(L"img/"));
    // Two stages can match. The image path comes first and must hide the file in the current
    // directory until it is removed.
    WriteFile(L"img/x.fx");
    WriteFile(L"current/x.fx");

    std::wstring found;
    std::vector<Try> tries = Explain(L"x.fx", 0x3F, &found);
    const std::vector<Try> expected = {
        {FindFileStage::ExeDirectory, At(L"a/b/c/d/e/f/x.fx"), false},
        {FindFileStage::ExeDirectory, At(L"a/b/c/d/e/x.fx"), false},
        {FindFileStage::ExeDirectory, At(L"a/b/c/d/x.fx"), false},
        {FindFileStage::ExeDirectory, At(L"a/b/c/x.fx"), false},
        {FindFileStage::ExeDirectory, At(L"a/b/x.fx"), false},
        {FindFileStage::ShaderPaths, At(L"s1/x.fx"), false},
        {FindFileStage::ShaderPaths, At(L"s2/x.fx"), false},
        {FindFileStage::ShaderIncludePaths, At(L"inc/x.fx"), false},
        {FindFileStage::ImagePaths, At(L"img/x.fx"), true},
    };
    EXPECT_EQ(tries, expected);
    EXPECT_EQ(found, NativePath(At(L"img/x.fx")));

    std::filesystem::remove(At(L"img/x.fx"));
    tries = Explain(L"x.fx", 0x3F, &found);
    // Eleven tries: the nine from before, with the image path now a miss, then one each for the
    // temp and current directories. An assertion, because the indexes 9 and 10 below need them.
    ASSERT_EQ(tries.size(), expected.size() + 2);
    EXPECT_EQ(tries[9], (Try{FindFileStage::TempDirectory, At(L"temp/x.fx"), false}));
    EXPECT_EQ(tries[10], (Try{FindFileStage::CurrentDirectory, At(L"current/x.fx"), true}));
    EXPECT_EQ(found, NativePath(At(L"current/x.fx")));
}

TEST_F(ExplainFindFileTest, AnAbsoluteNameIsTheOnlyCandidate) {
    // The scratch root is also the current directory and every location is switched on, so a
    // missing absolute name that fell through to the stages would show up as extra tries.
    handler.currentDirectory = Root();
    WriteFile(L"x.fx");
    std::wstring found;
    EXPECT_EQ(Explain(At(L"x.fx"), 0x3F, &found),
              (std::vector<Try>{{FindFileStage::AbsoluteName, At(L"x.fx"), true}}));
    EXPECT_EQ(found, NativePath(At(L"x.fx")));
    EXPECT_EQ(Explain(At(L"y.fx"), 0x3F, &found),
              (std::vector<Try>{{FindFileStage::AbsoluteName, At(L"y.fx"), false}}));
    EXPECT_EQ(found, L"(null)");
}

TEST_F(ExplainFindFileTest, FindFileGivesWhatTheExplainedSearchGives) {
    handler.currentDirectory = At(L"current/");
    handler.AddImagePath(KAt(L"img"));
    WriteFile(L"img/a.fx");
    WriteFile(L"current/b.fx");
    // One name per outcome: in the image path, in the current directory, nowhere, and a wildcard.
    // Only agreement between the two calls is checked, not what each name gives.
    for (const wchar_t* name : {L"a.fx", L"b.fx", L"c.fx", L"*.fx"}) {
        SCOPED_TRACE(Show(std::wstring(name)));
        KString text(name);
        std::wstring plain = TakeResult(handler.FindFile(&text, 0x3F));
        std::wstring explained = TakeResult(handler.ExplainFindFile(&text, 0x3F, nullptr));
        EXPECT_EQ(plain, explained);
    }
}

} // namespace
