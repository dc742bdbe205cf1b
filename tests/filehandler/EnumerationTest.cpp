// The platform's directory enumeration, on which the listing and the delete walk stand.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "filehandler/FileSystemSupport.h"
#include "support/Scratch.h"
#include "zyl/platform/FileSystem.h"

namespace {

namespace platform = zyl::platform;
using NameSet = std::set<std::wstring>;

// Drives the platform's directory enumeration over a small tree, one subdirectory and three files
// under dir, that SetUp builds for each test. The tests start an enumeration with a pattern, read
// the entry it stands on and step with Next until that gives false. Names past the first two are
// compared as sets, so no test relies on the order in which the system lists them.
class EnumerationTest : public zyltest::ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        MakeDirs(L"dir/sub");
        WriteFile(L"dir/one.txt");
        WriteFile(L"dir/two.txt");
        WriteFile(L"dir/three.dat");
    }
    // Every name that the pattern yields, in the order given.
    std::vector<std::wstring> All(const std::wstring& pattern) {
        std::vector<std::wstring> names;
        platform::DirectoryEnumeration entries;
        // A Start that fails and a pattern that matches nothing both come back as an empty vector;
        // a caller that must tell them apart has to use the enumeration itself.
        if (!entries.Start(pattern.c_str()))
            return names;
        // A successful Start already stands on the first entry, so its name is read before the
        // first Next; a plain while over Next would lose it.
        do
            names.push_back(entries.Name());
        while (entries.Next());
        return names;
    }
    // The set drops repeats as well as order, so a name yielded twice goes unnoticed here.
    NameSet AllAsSet(const std::wstring& pattern) {
        std::vector<std::wstring> names = All(pattern);
        return NameSet(names.begin(), names.end());
    }
};

TEST_F(EnumerationTest, ADirectorysListingStartsWithDotAndDotDot) {
    std::vector<std::wstring> names = All(At(L"dir/*"));
    // Stops the test before names[0], names[1] and begin() + 2 reach past a short list.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], L".");
    EXPECT_EQ(names[1], L"..");
    EXPECT_EQ(NameSet(names.begin() + 2, names.end()),
              (NameSet{L"sub", L"one.txt", L"two.txt", L"three.dat"}));
}

TEST_F(EnumerationTest, EachEntryCarriesItsDirectoryBit) {
    platform::DirectoryEnumeration entries;
    // The backslash before the wildcard must count as a separator too, on POSIX as well.
    ASSERT_TRUE(entries.Start(At(L"dir\\*").c_str()));
    do {
        std::wstring name = entries.Name();
        SCOPED_TRACE(zyltest::Show(name));
        bool directory = name == L"." || name == L".." || name == L"sub";
        EXPECT_EQ((entries.Attributes() & platform::kAttributeDirectory) != 0, directory);
#ifndef _WIN32
        // POSIX spells out the whole word; Windows adds bits of its own (archive, ...).
        EXPECT_EQ(entries.Attributes(),
                  directory ? platform::kAttributeDirectory : platform::kAttributeNormal);
#endif
    } while (entries.Next());
    // Once Next has given false the object holds no entry: the name is empty, the attributes are
    // kNoAttributes, and a further Next stays false.
    EXPECT_EQ(entries.Name(), std::wstring());
    EXPECT_EQ(entries.Attributes(), platform::kNoAttributes);
    EXPECT_FALSE(entries.Next());
}

// The system hands a listing over in batches; a directory of many long names takes several,
// and every name comes once, whole, whichever batch it falls in or across.
TEST_F(EnumerationTest, AListingOfManyBatchesGivesEveryNameOnceAndWhole) {
    MakeDirs(L"many");
    NameSet made{L".", L".."};
    for (int i = 0; i < 1500; ++i) {
        // Lengths run from 102 characters (i = 0) to 124 (i = 1499), so entries differ in size and
        // do not line up evenly with the end of a batch.
        std::wstring name = std::to_wstring(i) + L"-" + std::wstring(100 + i % 20, L'n');
        WriteFile(L"many/" + name);
        made.insert(name);
    }
    std::vector<std::wstring> names = All(At(L"many/*"));
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], L".");
    EXPECT_EQ(names[1], L"..");
    // Expects 1502 names, the two dot entries included; the set comparison below would hide a name
    // that came twice.
    EXPECT_EQ(names.size(), made.size());
    EXPECT_EQ(NameSet(names.begin(), names.end()), made);
}

TEST_F(EnumerationTest, WildcardsAndPlainNames) {
    struct Case {
        const wchar_t* pattern;
        NameSet names;
    };
    const Case cases[] = {
        {L"dir/*.txt", {L"one.txt", L"two.txt"}},
        {L"dir/t??.*", {L"two.txt"}},
        {L"dir/*e*", {L"one.txt", L"three.dat"}},
        {L"dir/one.txt", {L"one.txt"}},
        {L"dir/sub", {L"sub"}},
        {L"dir/missing", {}},
        {L"dir/*.none", {}},
        {L"missing/*", {}},
        {L"dir/one.txt/*", {}},
        {L"dir/", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(zyltest::Show(c.pattern));
        EXPECT_EQ(AllAsSet(At(c.pattern)), c.names);
    }
}

TEST_F(EnumerationTest, StartingWithoutFollowingRefusesALinkedDirectory) {
    platform::DirectoryEnumeration entries;
    // The same object is started again and again without being read to its end, so each start has
    // to replace the enumeration before it.
    EXPECT_EQ(entries.StartWithoutFollowing(At(L"dir/*").c_str()),
              platform::EnumerationStart::Started);
    EXPECT_EQ(entries.StartWithoutFollowing(At(L"missing/*").c_str()),
              platform::EnumerationStart::Failed);
    if (zyltest::RunningUnderWine())
        GTEST_SKIP() << "links are not planted under wine";
    std::string why;
    if (!zyltest::MakeLink(At(L"dir"), At(L"link"), true, &why))
        GTEST_SKIP() << "cannot make a link here: " << why;
    for (const wchar_t* pattern : {L"link/*", L"link//*", L"link\\*"}) {
        SCOPED_TRACE(zyltest::Show(pattern));
        EXPECT_EQ(entries.StartWithoutFollowing(At(pattern).c_str()),
                  platform::EnumerationStart::DirectoryIsLink);
        EXPECT_TRUE(entries.Start(At(pattern).c_str())); // following, it is the directory
    }
}

TEST_F(EnumerationTest, LinksCarryTheReparseBitAndADanglingOneIsAnEntry) {
    if (zyltest::RunningUnderWine())
        GTEST_SKIP() << "links are not planted under wine";
    std::string why;
    if (!zyltest::MakeLink(At(L"dir/sub"), At(L"dir/to-sub"), true, &why) ||
        !zyltest::MakeLink(At(L"dir/one.txt"), At(L"dir/to-file"), false, &why) ||
        !zyltest::MakeLink(At(L"dir/nothing"), At(L"dir/dangling"), false, &why))
        GTEST_SKIP() << "cannot make a link here: " << why;
    struct Case {
        const wchar_t* name;
        bool directory;
    };
    for (Case c : {Case{L"to-sub", true}, Case{L"to-file", false}, Case{L"dangling", false}}) {
        SCOPED_TRACE(zyltest::Show(c.name));
        platform::DirectoryEnumeration entries;
        // The pattern is the link's own name, so the attributes read are those of that single
        // entry. For dangling, whose target is never made, Start must succeed without reaching the
        // target.
        ASSERT_TRUE(entries.Start(At(L"dir/" + std::wstring(c.name)).c_str()));
        std::uint32_t attributes = entries.Attributes();
        EXPECT_NE(attributes & platform::kAttributeReparsePoint, 0u);
        EXPECT_EQ((attributes & platform::kAttributeDirectory) != 0, c.directory);
    }
}

} // namespace
