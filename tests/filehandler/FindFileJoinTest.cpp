// The search joins each directory to the name in the system's form, taken once per search
// for the name and once per change of a list for its entries: every search must still try
// the lists as they stand, each candidate as its joined text reads.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ZYLFileHandler.h"
#include "filehandler/FindFileSupport.h"

namespace {

using ZYL::Devices::FindFileStage;
using ZYL::Devices::IBinaryIOHandler;
using ZYL::Objects::KString;
using zyltest::NativePath;
using zyltest::TakeResult;
using zyltest::Try;
namespace D = ZYL::Devices;

class FindFileJoinTest : public zyltest::ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        for (const wchar_t* directory : {L"a", L"b", L"c", L"d"})
            MakeDirs(directory);
        WriteFile(L"c/x.fx");
    }

    std::vector<std::wstring> Candidates(D::ZYLFileHandler& handler) {
        zyltest::RecordingObserver observer;
        KString name(L"x.fx");
        TakeResult(handler.ExplainFindFile(&name, D::FindInShaderPaths, &observer));
        std::vector<std::wstring> candidates;
        for (const Try& tried : observer.tries)
            candidates.push_back(tried.candidate);
        return candidates;
    }
    std::wstring Find(D::ZYLFileHandler& handler, const std::wstring& name, int flags) {
        KString text(name.c_str());
        return TakeResult(handler.FindFile(&text, flags));
    }
};

// Each row changes the list of a handler that was searched before, then searches again: the
// tries are the entries as the list holds them now, and the match is the entry's.
TEST_F(FindFileJoinTest, EveryChangeOfAListIsSearchedAsItStands) {
    struct Row {
        const char* label;
        std::function<void(D::ZYLFileHandler&)> change;
        std::vector<std::wstring> entries;
    };
    const std::vector<Row> rows = {
        {"an entry added",
         [&](D::ZYLFileHandler& h) { h.AddShaderPath(KAt(L"d")); },
         {L"a/", L"b/", L"c/", L"d/"}},
        {"the first entry removed",
         [](D::ZYLFileHandler& h) { h.RemoveShaderPath(0); },
         {L"b/", L"c/"}},
        {"a middle entry removed",
         [](D::ZYLFileHandler& h) { h.RemoveShaderPath(1); },
         {L"a/", L"c/"}},
        {"the matching entry removed",
         [](D::ZYLFileHandler& h) { h.RemoveShaderPath(2); },
         {L"a/", L"b/"}},
        {"an index outside the list",
         [](D::ZYLFileHandler& h) { h.RemoveShaderPath(7); },
         {L"a/", L"b/", L"c/"}},
        {"removed and added again",
         [&](D::ZYLFileHandler& h) {
             h.RemoveShaderPath(2);
             h.AddShaderPath(KAt(L"d/"));
             h.AddShaderPath(KAt(L"c"));
         },
         {L"a/", L"b/", L"d/", L"c/"}},
        {"assigned from a handler with another list",
         [&](D::ZYLFileHandler& h) {
             D::ZYLFileHandler other;
             other.AddShaderPath(KAt(L"d/"));
             other.AddShaderPath(KAt(L"c/"));
             h = other;
         },
         {L"d/", L"c/"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        D::ZYLFileHandler handler;
        for (const wchar_t* directory : {L"a", L"b", L"c"})
            handler.AddShaderPath(KAt(directory));
        ASSERT_EQ(Find(handler, L"x.fx", D::FindInShaderPaths), NativePath(At(L"c/x.fx")));
        row.change(handler);

        std::vector<std::wstring> expected;
        bool holdsMatch = false;
        for (const std::wstring& entry : row.entries) {
            expected.push_back(At(entry + L"x.fx"));
            if (entry == L"c/") {
                holdsMatch = true;
                break; // the search stops at its match
            }
        }
        EXPECT_EQ(Candidates(handler), expected);
        EXPECT_EQ(Find(handler, L"x.fx", D::FindInShaderPaths),
                  holdsMatch ? NativePath(At(L"c/x.fx")) : L"(null)");

        // A copy searches its own lists alike.
        D::ZYLFileHandler copy(handler);
        EXPECT_EQ(Candidates(copy), expected);
    }
}

// A try whose candidate holds a "." or ".." step resolves it in the joined text: the tries
// after it still join the name as it reads, whether the step was the name's or an entry's.
TEST_F(FindFileJoinTest, AStepResolvedInOneTryLeavesTheNextTriesWhole) {
    struct Row {
        const char* label;
        std::vector<std::wstring> entries;
        std::wstring name;
    };
    const Row rows[] = {
        {"a step back in the name", {L"a/", L"b/", L"c/"}, L"sub/../x.fx"},
        {"a step in place in the name", {L"a/", L"b/", L"c/"}, L"./x.fx"},
        {"steps in the entries before the match", {L"a/sub/../", L"b/./", L"c/"}, L"x.fx"},
        {"a long entry with a step, then a short one",
         {L"a/" + std::wstring(600, L'n') + L"/../", L"c/"},
         L"x.fx"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        D::ZYLFileHandler handler;
        for (const std::wstring& entry : row.entries)
            handler.AddShaderPath(KAt(entry));
        EXPECT_EQ(Find(handler, row.name, D::FindInShaderPaths), NativePath(At(L"c/x.fx")));
    }
}

// A derived class's entry is its own string, searched as its text reads.
TEST_F(FindFileJoinTest, AnEntryThatADerivedClassGivesIsSearchedAsItReads) {
    class Redirected : public D::ZYLFileHandler {
    public:
        KString other;
        const KString& ShaderPath(int index) const override {
            return index == 0 ? other : ZYLFileHandler::ShaderPath(index);
        }
    };
    Redirected handler;
    handler.other = KAt(L"c/");
    handler.AddShaderPath(KAt(L"a"));
    handler.AddShaderPath(KAt(L"b"));
    EXPECT_EQ(Candidates(handler), std::vector<std::wstring>{At(L"c/x.fx")});
    EXPECT_EQ(Find(handler, L"x.fx", D::FindInShaderPaths), NativePath(At(L"c/x.fx")));
}

// The last component of a candidate is the directory's tail and the name together when the
// directory ends without a separator: a wildcard of the tail is read there too.
TEST_F(FindFileJoinTest, AWildcardOfADirectorysTailIsReadInTheJoinedName) {
    WriteFile(L"tempAx.fx");
    zyltest::PlacedHandler handler;
    handler.tempDirectory = At(L"temp*");
    EXPECT_EQ(Find(handler, L"x.fx", D::FindInTempDirectory), NativePath(At(L"temp*x.fx")));
    handler.tempDirectory = At(L"temp?");
    EXPECT_EQ(Find(handler, L"y.fx", D::FindInTempDirectory), L"(null)");
}

// Two units that stand for single bytes, one at the end of the directory and one at the
// start of the name, spell a character when their bytes are put side by side; such a
// candidate names no entry, just as the text written whole cannot be, and the file of that
// character beside it is not found.
TEST_F(FindFileJoinTest, UnitsOfSingleBytesThatMeetAtTheJoinNameNothing) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows names are wide units: nothing is put into bytes at the join";
#else
    // Made through the module, which writes every text by the one mapping of names.
    zyltest::PlacedHandler handler;
    auto make = [&](const wchar_t* relative) {
        KString path = KAt(relative);
        IBinaryIOHandler* stream = handler.NewBinaryIOHandler(path, true);
        ASSERT_NE(stream, nullptr);
        EXPECT_NE(stream->Size(), 0xFFFFFFFFu);
        stream->Delete();
    };
    make(L"t\u00E9y.fx"); // "t", then the bytes C3 A9, then "y.fx"
    handler.tempDirectory = At(L"t\xDCC3");
    EXPECT_EQ(Find(handler, L"\xDCA9y.fx", D::FindInTempDirectory), L"(null)");
    // Each alone stays a single byte: a directory of the byte C3 is searched as itself.
    KString directory = KAt(L"t\xDCC3");
    ASSERT_TRUE(handler.MakeDirectory(&directory));
    make(L"t\xDCC3/y.fx");
    handler.tempDirectory = At(L"t\xDCC3/");
    EXPECT_EQ(Find(handler, L"y.fx", D::FindInTempDirectory), At(L"t\xDCC3/y.fx"));
#endif
}

} // namespace
