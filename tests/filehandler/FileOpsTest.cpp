// DelFile, DoFileCopy and FindFiles.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "ZYLFileHandler.h"
#include "filehandler/FileSystemSupport.h"
#include "support/Faults.h"
#include "support/Scratch.h"

namespace {

namespace fs = std::filesystem;
using ZYL::Devices::ZYLFileHandler;
using ZYL::Objects::HeapOperators;
using ZYL::Objects::KString;
using ZYL::Objects::ListOfStrings;
using NameSet = std::set<std::wstring>;

class FileOpsTest : public zyltest::ScratchTest {
protected:
    // Both names are relative to the scratch root, so no test copies to or from a place outside
    // it.
    bool Copy(const std::wstring& from, const std::wstring& to) {
        return handler.DoFileCopy(KString(At(from).c_str()), KString(At(to).c_str()));
    }
    ZYLFileHandler handler;
};

TEST_F(FileOpsTest, DelFileDeletesAFileAndNothingElse) {
    WriteFile(L"file");
    MakeDirs(L"dir");
    EXPECT_TRUE(handler.DelFile(KAt(L"file")));
    EXPECT_FALSE(Exists(L"file"));
    EXPECT_FALSE(handler.DelFile(KAt(L"file"))); // gone already
    // The directory is empty, so the refusal is about its being a directory and not about what it
    // holds.
    EXPECT_FALSE(handler.DelFile(KAt(L"dir")));
    EXPECT_TRUE(fs::is_directory(At(L"dir")));
    EXPECT_FALSE(handler.DelFile(KString()));
}

// Deleting through the link would lose the target's content, so the test checks both sides: the
// link is gone and the target still reads "kept".
TEST_F(FileOpsTest, DelFileOnALinkDeletesTheLinkAlone) {
    if (zyltest::RunningUnderWine())
        GTEST_SKIP() << "wine deletes a link's target where Windows deletes the link";
    WriteFile(L"target.txt", "kept");
    std::string why;
    if (!zyltest::MakeLink(At(L"target.txt"), At(L"link"), false, &why))
        GTEST_SKIP() << "cannot make a link here: " << why;
    EXPECT_TRUE(handler.DelFile(KAt(L"link")));
    // The target still exists at this point, so a false answer means that the link itself is gone,
    // not that it leads nowhere.
    EXPECT_FALSE(Exists(L"link"));
    EXPECT_EQ(ReadFile(L"target.txt"), "kept");
}

TEST_F(FileOpsTest, DoFileCopyMakesOrReplacesTheTarget) {
    struct Case {
        const char* name;
        std::string source;
        std::string oldTarget; // empty: there is no target before the copy
    };
    // The last source is 300 * 1024 + 3 = 307203 bytes. Its "end" differs from the filling, so a
    // copy that dropped or misplaced the final piece would not compare equal.
    const Case cases[] = {
        {"new target", "content", ""},
        {"longer old target is cut to the new content", "new", "a much longer old content"},
        {"empty source", "", "old"},
        {"a source of several pieces", std::string(300 * 1024, 'z') + "end", "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(L"source", c.source);
        if (!c.oldTarget.empty())
            WriteFile(L"target", c.oldTarget);
        EXPECT_TRUE(Copy(L"source", L"target"));
        EXPECT_EQ(ReadFile(L"target"), c.source);
        EXPECT_EQ(ReadFile(L"source"), c.source);
        // Each row must begin without a target, or one that gives no old content would copy over
        // what the row before it left.
        fs::remove(At(L"target"));
    }
}

TEST_F(FileOpsTest, DoFileCopyThatCannotCopyLeavesTheTargetAlone) {
    WriteFile(L"target", "old");
    WriteFile(L"source", "data");
    MakeDirs(L"dir");
    // Both sources fail to give any content. The target must not be emptied before the source is
    // known to be readable, which the check of "old" below would show.
    EXPECT_FALSE(Copy(L"missing", L"target"));
    EXPECT_FALSE(Copy(L"dir", L"target"));
    EXPECT_EQ(ReadFile(L"target"), "old");
    // A copy onto itself must not lose the content it is to copy.
    EXPECT_FALSE(Copy(L"source", L"source"));
    EXPECT_EQ(ReadFile(L"source"), "data");
    // A target that cannot be written: a directory, a directory that does not exist.
    EXPECT_FALSE(Copy(L"source", L"dir"));
    EXPECT_FALSE(Copy(L"source", L"missing/target"));
    EXPECT_TRUE(fs::is_directory(At(L"dir")));
}

TEST_F(FileOpsTest, DoFileCopyCarriesThePermissionBits) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no POSIX permission bits";
#endif
    WriteFile(L"script", "#!/bin/sh\n");
    WriteFile(L"target", "old");
    // These bits are 0740. The owner's execute bit is not among those a newly written file usually
    // gets, and the target already exists, so the copy has to change the bits of an existing file.
    fs::perms wanted = fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec |
                       fs::perms::group_read;
    fs::permissions(At(L"script"), wanted);
    ASSERT_TRUE(Copy(L"script", L"target"));
    EXPECT_EQ(fs::status(At(L"target")).permissions(), wanted);
}

// The copy ends with the source's permission bits whatever the umask takes from a new file,
// whether a target was there and whether it had more to carry than its owner.
TEST_F(FileOpsTest, DoFileCopyGivesTheSourcesBitsWhateverTheUmask) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no POSIX permission bits";
#endif
    enum class Target { None, Plain, WithAttribute };
    struct Row {
        const char* label;
        unsigned source; // permission bits
        unsigned mask;   // umask during the copy
        Target target;
    };
    const Row rows[] = {
        {"bits the umask leaves alone", 0754, 022, Target::Plain},
        {"bits the umask would take", 0666, 022, Target::Plain},
        {"a private umask", 0644, 077, Target::Plain},
        {"a source more private than its target", 0600, 022, Target::Plain},
        {"a group that may do more than others", 0640, 022, Target::Plain},
        {"others that may do more than the group", 0604, 022, Target::Plain},
        {"no target", 0640, 027, Target::None},
        {"a target with an extended attribute", 0666, 0, Target::WithAttribute},
    };
    std::string skipped;
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::wstring source = L"source" + std::to_wstring(index);
        std::wstring target = L"target" + std::to_wstring(index++);
        WriteFile(source, "new");
        fs::permissions(At(source), static_cast<fs::perms>(row.source));
        if (row.target != Target::None) {
            WriteFile(target, "old");
            fs::permissions(At(target), static_cast<fs::perms>(0644));
        }
        std::string why;
        if (row.target == Target::WithAttribute &&
            !zyltest::SetExtendedAttribute(At(target), "user.zyltest", "kept", &why)) {
            skipped += std::string("; ") + row.label + ": " + why;
            continue;
        }
        {
            zyltest::ScopedUmask mask(row.mask);
            ASSERT_TRUE(Copy(source, target));
        }
        EXPECT_EQ(ReadFile(target), "new");
        EXPECT_EQ(fs::status(At(target)).permissions(), static_cast<fs::perms>(row.source));
        if (row.target == Target::WithAttribute) {
            EXPECT_EQ(zyltest::ExtendedAttribute(At(target), "user.zyltest"),
                      std::optional<std::string>("kept"));
        }
    }
    if (!skipped.empty())
        GTEST_SKIP() << "rows not run" << skipped;
}

class FindFilesTest : public FileOpsTest {
protected:
    void SetUp() override {
        // The base's set-up comes first, since what follows is made under the scratch root.
        FileOpsTest::SetUp();
        MakeDirs(L"dir/a");
        MakeDirs(L"dir/b");
        WriteFile(L"dir/f");
        WriteFile(L"dir/a/nested"); // not listed: only the directory's own entries are
    }
    // Starts from an empty list, so the result is what one call added. The flag chooses one kind:
    // true lists directories, false lists the other entries.
    ListOfStrings List(const std::wstring& directory, bool directories) {
        ListOfStrings names;
        handler.FindFiles(KString(directory.c_str()), names, directories);
        return names;
    }
};

// The directory listing includes "." and "..", so a caller that descends into what it lists has to
// skip them or it would go round in circles.
TEST_F(FindFilesTest, DirectoriesOrOtherEntriesBareNames) {
    EXPECT_EQ(zyltest::AsSet(List(At(L"dir"), true)), (NameSet{L".", L"..", L"a", L"b"}));
    EXPECT_EQ(zyltest::AsSet(List(At(L"dir"), false)), (NameSet{L"f"}));
    // The pattern is the directory followed by "/*" whatever it ends with.
    EXPECT_EQ(zyltest::AsSet(List(At(L"dir/"), false)), (NameSet{L"f"}));
    EXPECT_EQ(zyltest::AsSet(List(At(L"dir\\"), false)), (NameSet{L"f"}));
}

// Two calls give "f" twice after "before": a listing neither clears the list nor drops names that
// it already holds. A caller that reuses a list must empty it first.
TEST_F(FindFilesTest, NamesAreAppendedToWhatTheListHolds) {
    ListOfStrings names;
    names.Add(KString(L"before"));
    handler.FindFiles(KAt(L"dir"), names, false);
    handler.FindFiles(KAt(L"dir"), names, false);
    ASSERT_EQ(names.Count(), 3);
    EXPECT_EQ(names[0], L"before");
    EXPECT_EQ(names[1], L"f");
    EXPECT_EQ(names[2], L"f");
}

TEST_F(FindFilesTest, ADirectoryThatCannotBeListedLeavesTheListAlone) {
    ListOfStrings names;
    names.Add(KString(L"before"));
    handler.FindFiles(KAt(L"missing"), names, true);
    // A file in place of a directory has nothing to list. Not even "." and ".." may be added,
    // though directories are asked for.
    handler.FindFiles(KAt(L"dir/f"), names, true);
    ASSERT_EQ(names.Count(), 1);
    EXPECT_EQ(names[0], L"before");
}

TEST_F(FindFilesTest, ALinkToADirectoryIsListedAsADirectory) {
    if (zyltest::RunningUnderWine())
        GTEST_SKIP() << "links are not planted under wine";
    std::string why;
    if (!zyltest::MakeLink(At(L"dir/a"), At(L"dir/link"), true, &why))
        GTEST_SKIP() << "cannot make a link here: " << why;
    // The link appears under its own name, and what it leads to decides its kind. Judging the link
    // itself would leave it out of this listing.
    EXPECT_EQ(zyltest::AsSet(List(At(L"dir"), true)), (NameSet{L".", L"..", L"a", L"b", L"link"}));
}

} // namespace
