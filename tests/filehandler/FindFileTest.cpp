/*
 * Checks which candidates a file search tries, in what order, and which path it returns. The
 * fixture builds a scratch directory for each location and points one handler at them; tests plant
 * files, then call Find for the resulting path or Explain for the tries an observer recorded.
 * Results are compared with Full, which applies the platform's separator, while recorded
 * candidates are compared as they were joined, with "/". The handler also logs calls to its
 * directory and path-count methods, which lets a test show that no location was consulted.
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

// The low six bits, one for each location: shader, include and image paths, and the executable,
// temp and current directories.
constexpr int kAllLocations = 0x3F;

// Every location in its own scratch directory. The executable directory lies five levels
// deep, so that the levels above it can be planted without moving the test program.
class FindFileTest : public zyltest::ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        // Counting upwards from bin, up1 is one level above it, up4 is four and up5 is five.
        MakeDirs(L"up5/up4/up3/up2/up1/bin");
        for (const wchar_t* directory :
             {L"shaders1", L"shaders2", L"includes", L"images", L"temp", L"current"})
            MakeDirs(directory);
        // The final "/" matters in these three, because the search adds none of its own when it
        // joins the name.
        handler.exeDirectory = At(L"up5/up4/up3/up2/up1/bin/");
        handler.tempDirectory = At(L"temp/");
        handler.currentDirectory = At(L"current/");
        // One shader path is added without a final separator and one with it. The list supplies
        // the missing one, so candidates from the first entry begin with "shaders1/".
        handler.AddShaderPath(KAt(L"shaders1"));
        handler.AddShaderPath(KAt(L"shaders2/"));
        handler.AddShaderIncludePath(KAt(L"includes/"));
        handler.AddImagePath(KAt(L"images/"));
    }

    std::wstring Find(const std::wstring& name, int flags) {
        KString text(name.c_str());
        // TakeResult deletes the string the search returned, so a test compares plain text and
        // sees "(null)" when nothing was found.
        return TakeResult(handler.FindFile(&text, flags));
    }
    std::vector<Try> Explain(const std::wstring& name, int flags) {
        zyltest::RecordingObserver observer;
        KString text(name.c_str());
        // The resulting path is released unread; callers of Explain look only at the recorded
        // tries.
        TakeResult(handler.ExplainFindFile(&text, flags, &observer));
        return observer.tries;
    }
    // The full path of a scratch entry as a search returns it.
    std::wstring Full(const std::wstring& relative) const { return NativePath(At(relative)); }

    zyltest::PlacedHandler handler;
};

TEST_F(FindFileTest, NullAndEmptyNamesGiveNullWhateverTheFlags) {
    WriteFile(L"current/x.fx");
    KString empty;
    // 0 sets no bit and -1 sets them all, so the null result cannot depend on which locations are
    // enabled.
    for (int flags : {0, kAllLocations, -1}) {
        SCOPED_TRACE(testing::Message() << "flags " << flags);
        EXPECT_EQ(handler.FindFile(nullptr, flags), nullptr);
        EXPECT_EQ(handler.FindFile(&empty, flags), nullptr);
    }
    // The handler logs a call whenever a stage asks it for a directory or a path count. An empty
    // log therefore shows that the name was rejected before the first stage began.
    EXPECT_TRUE(handler.calls.empty()) << "a location was asked for";
}

struct NameCase {
    const wchar_t* name;
    bool absolute;
};

// A name is absolute when it has two units or more and begins with a separator or has ":"
// second. An absolute name is its own only candidate; any other is tried in the locations.
TEST_F(FindFileTest, OnlyNamesOfTwoUnitsOrMoreCanBeAbsolute) {
    // The near misses matter most: "/" and ":" have only one unit, "ab:c" has its colon third, and
    // "x/y" has its separator second.
    const NameCase cases[] = {
        {L"C:x", true},   {L"x:", true},   {L"/x", true},  {L"\\x", true},
        {L"//", true},    {L"/", false},   {L"\\", false}, {L"x", false},
        {L"ab:c", false}, {L"x/y", false}, {L":", false},  {L"./x", false},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "name \"" << Show(std::wstring(c.name)) << "\"");
        std::vector<Try> tries = Explain(c.name, D::FindInShaderPaths);
        ASSERT_FALSE(tries.empty());
        if (c.absolute) {
            ASSERT_EQ(tries.size(), 1u);
            EXPECT_EQ(tries[0].stage, FindFileStage::AbsoluteName);
            EXPECT_EQ(tries[0].candidate, c.name);
        } else {
            // Only the first try is compared for a relative name, since the number that follow
            // depends on what exists: "/" joined to shaders1/ names that directory itself.
            EXPECT_EQ(tries[0].stage, FindFileStage::ShaderPaths);
            // The observer sees the plain join, before the path is resolved: "./x" is reported as
            // shaders1/./x.
            EXPECT_EQ(tries[0].candidate, At(L"shaders1/") + c.name);
        }
    }
}

TEST_F(FindFileTest, AnAbsoluteNameIsOnlyTestedForExistence) {
    WriteFile(L"shaders1/x.fx");
    // A decoy: it has the same last part as the absolute name that is missing below, so falling
    // back to the locations would find it.
    WriteFile(L"current/missing.fx");
    // No flags are needed here, because an absolute name does not depend on the locations.
    EXPECT_EQ(Find(At(L"shaders1/x.fx"), 0), Full(L"shaders1/x.fx"));
    EXPECT_EQ(Find(At(L"missing.fx"), kAllLocations), L"(null)");
    EXPECT_TRUE(handler.calls.empty()) << "a location was searched for an absolute name";
}

struct SearchCase {
    const char* label;
    std::vector<const wchar_t*> files; // under the scratch directory
    const wchar_t* name;
    int flags;
    const wchar_t* found; // under the scratch directory; null: nothing is found
};

TEST_F(FindFileTest, TheFirstStageInSearchOrderWins) {
    // Rows with two files list the one that must lose first. Together they fix the order shader,
    // include, image, temp, and the executable directory before the current one. ~kAllLocations
    // sets every bit except the six, so nothing is searched although shaders1/x.fx exists. The
    // climb from the executable directory reaches up5/up4, four levels above bin, but not up5, the
    // fifth.
    const SearchCase cases[] = {
        {"relative name with no flags", {L"current/x.fx"}, L"x.fx", 0, nullptr},
        {"only the six bits count", {L"shaders1/x.fx"}, L"x.fx", ~kAllLocations, nullptr},
        {"the current directory comes last although its bit is lowest",
         {L"current/x.fx", L"up5/up4/up3/up2/up1/bin/x.fx"},
         L"x.fx",
         D::FindInCurrentDirectory | D::FindInExeDirectory,
         L"up5/up4/up3/up2/up1/bin/x.fx"},
        {"image paths come before the temp root although their bit is higher",
         {L"temp/x.fx", L"images/x.fx"},
         L"x.fx",
         D::FindInTempDirectory | D::FindInImagePaths,
         L"images/x.fx"},
        {"include paths before image paths",
         {L"images/x.fx", L"includes/x.fx"},
         L"x.fx",
         kAllLocations,
         L"includes/x.fx"},
        {"shader paths before include paths",
         {L"includes/x.fx", L"shaders2/x.fx"},
         L"x.fx",
         kAllLocations,
         L"shaders2/x.fx"},
        {"the lower list index wins",
         {L"shaders2/x.fx", L"shaders1/x.fx"},
         L"x.fx",
         D::FindInShaderPaths,
         L"shaders1/x.fx"},
        {"a later list entry is tried",
         {L"shaders2/x.fx"},
         L"x.fx",
         D::FindInShaderPaths,
         L"shaders2/x.fx"},
        {"a stage whose bit is clear is not searched",
         {L"includes/x.fx"},
         L"x.fx",
         kAllLocations & ~D::FindInShaderIncludePaths,
         nullptr},
        {"the temp root", {L"temp/x.fx"}, L"x.fx", D::FindInTempDirectory, L"temp/x.fx"},
        {"the current directory without its bit",
         {L"current/x.fx"},
         L"x.fx",
         kAllLocations & ~D::FindInCurrentDirectory,
         nullptr},
        {"the current directory with its bit",
         {L"current/x.fx"},
         L"x.fx",
         D::FindInCurrentDirectory,
         L"current/x.fx"},
        {"the parent of the executable directory",
         {L"up5/up4/up3/up2/up1/x.fx"},
         L"x.fx",
         D::FindInExeDirectory,
         L"up5/up4/up3/up2/up1/x.fx"},
        {"four levels above the executable directory",
         {L"up5/up4/x.fx"},
         L"x.fx",
         D::FindInExeDirectory,
         L"up5/up4/x.fx"},
        {"five levels above the executable directory",
         {L"up5/x.fx"},
         L"x.fx",
         D::FindInExeDirectory,
         nullptr},
        {"a name with directories in it",
         {L"images/sub/x.fx"},
         L"sub/x.fx",
         kAllLocations,
         L"images/sub/x.fx"},
        {"./ is resolved in the result",
         {L"shaders2/x.fx"},
         L"./x.fx",
         kAllLocations,
         L"shaders2/x.fx"},
        {"../ is resolved in the result",
         {L"images/x.fx"},
         L"../images/x.fx",
         D::FindInShaderPaths,
         L"images/x.fx"},
        {"\"*\" matches any run and stays in the result",
         {L"includes/basic.fx"},
         L"*.fx",
         kAllLocations,
         L"includes/*.fx"},
        {"\"?\" matches one unit",
         {L"images/basic.fx"},
         L"b?sic.fx",
         kAllLocations,
         L"images/b?sic.fx"},
        {"a wildcard that matches nothing", {L"images/basic.fx"}, L"*.png", kAllLocations, nullptr},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.label);
        for (const wchar_t* file : c.files)
            WriteFile(file);
        // A null expectation becomes the same "(null)" text that TakeResult gives for a null
        // result. EXPECT rather than ASSERT lets the loop go on to the removal below after a
        // mismatch.
        EXPECT_EQ(Find(c.name, c.flags), c.found ? Full(c.found) : L"(null)");
        // Nearly every row uses the name x.fx, so a file left behind could answer a later row: a
        // leftover shaders1/x.fx would win over the shaders2/x.fx that a later row expects.
        for (const wchar_t* file : c.files)
            std::filesystem::remove(At(file));
    }
}

TEST_F(FindFileTest, ADirectoryOfTheNameCountsAsFound) {
    MakeDirs(L"shaders2/x.fx");
    EXPECT_EQ(Find(L"x.fx", kAllLocations), Full(L"shaders2/x.fx"));
}

// On Windows the system writes "\" throughout a full path, though every directory that the
// search joined used "/"; POSIX keeps "/".
TEST_F(FindFileTest, TheResultUsesThePlatformsSeparator) {
    WriteFile(L"shaders1/sub/x.fx");
    std::wstring found = Find(L"sub/x.fx", D::FindInShaderPaths);
#if defined(_WIN32)
    // The whole result is checked, including the scratch directory's own part, not just the piece
    // the search appended.
    EXPECT_EQ(found.find(L'/'), std::wstring::npos) << Show(found);
    EXPECT_NE(found.find(L"\\shaders1\\sub\\x.fx"), std::wstring::npos) << Show(found);
#else
    EXPECT_EQ(found.find(L'\\'), std::wstring::npos) << Show(found);
    EXPECT_EQ(found, At(L"shaders1/sub/x.fx"));
#endif
}

// A directory is joined to the name as it stands, so a temp root without a final separator
// names an entry beside it rather than one inside it.
TEST_F(FindFileTest, ATempRootWithoutSeparatorIsJoinedDirectly) {
    WriteFile(L"temp/x.fx");
    WriteFile(L"tempx.fx");
    // The join gives "temp" + "x.fx" = "tempx.fx", the file beside the directory. The planted
    // temp/x.fx would be the result if a separator were inserted.
    handler.tempDirectory = At(L"temp");
    EXPECT_EQ(Find(L"x.fx", D::FindInTempDirectory), Full(L"tempx.fx"));
}

TEST_F(FindFileTest, NullOrEmptyDirectoriesSkipTheirStage) {
    WriteFile(L"current/x.fx");
    // The cast gives both elements one type; a bare nullptr next to L"" would leave the list's
    // element type undeducible.
    for (const wchar_t* missing : {static_cast<const wchar_t*>(nullptr), L""}) {
        SCOPED_TRACE(missing ? "empty directories" : "null directories");
        // An unset optional makes the handler return a null string, while assigning L"" below
        // makes it return an empty one. Resetting first keeps the two passes independent.
        handler.exeDirectory = handler.tempDirectory = std::nullopt;
        if (missing)
            handler.exeDirectory = handler.tempDirectory = missing;
        std::vector<Try> tries = Explain(L"x.fx", D::FindInExeDirectory | D::FindInTempDirectory |
                                                      D::FindInCurrentDirectory);
        // Exactly one try means that neither skipped stage produced a candidate. Joining an empty
        // directory would otherwise have tried the bare name "x.fx".
        ASSERT_EQ(tries.size(), 1u);
        EXPECT_EQ(tries[0], (Try{FindFileStage::CurrentDirectory, At(L"current/x.fx"), true}));
    }
}

} // namespace
