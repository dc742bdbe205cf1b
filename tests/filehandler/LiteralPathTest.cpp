// Win32's "\\?\" form of a path, which the system reads literally: no "." or ".." resolved and
// "/" no separator. A host that must reach a long path uses it; FindFiles and DeleteDirectory
// take it as they take the plain form, and the entry paths that a derived handler is given
// name real entries. POSIX has no such form.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "ZYLFileHandler.h"
#include "support/Scratch.h"
#include "zyl/platform/FileSystem.h"

namespace {

namespace fs = std::filesystem;
using ZYL::Devices::ZYLFileHandler;
using ZYL::Objects::KString;
using ZYL::Objects::ListOfStrings;
using NameSet = std::set<std::wstring>;

// Passes every entry on, counting those whose path names nothing: a host's override that
// looks at an entry (logs its size, keeps some) needs a path that the system reads.
class LookingHandler : public ZYLFileHandler {
public:
    bool DelFile(const KString& path) override {
        Look(path);
        return ZYLFileHandler::DelFile(path);
    }
    bool DeleteDirectory(const KString& path) override {
        Look(path);
        return ZYLFileHandler::DeleteDirectory(path);
    }
    int seen = 0;
    int unnamed = 0;

private:
    void Look(const KString& path) {
        ++seen;
        if (zyl::platform::GetAttributes(path.ToChars()) == zyl::platform::kNoAttributes)
            ++unnamed;
    }
};

NameSet Listed(ZYLFileHandler& handler, const KString& directory, bool directories) {
    ListOfStrings names;
    handler.FindFiles(directory, names, directories);
    NameSet set;
    for (int i = 0; i < names.Count(); ++i)
        set.insert(names[i].ToChars());
    return set;
}

class LiteralPathTest : public zyltest::ScratchTest {};

TEST_F(LiteralPathTest, FindFilesAndDeleteDirectoryTakeTheLiteralForm) {
#ifndef _WIN32
    GTEST_SKIP() << "the \\\\?\\ form is Win32's";
#endif
    std::wstring tree = fs::absolute(fs::path(At(L"tree"))).wstring();
    for (wchar_t& unit : tree)
        if (unit == L'/')
            unit = L'\\';
    WriteFile(L"sentinel", "whole");
    struct Row {
        const char* label;
        const wchar_t* end; // after the directory's name
        bool derived;
    };
    const Row rows[] = {
        {"no final separator", L"", false},
        {"a final separator", L"\\", false},
        {"no final separator, a derived handler", L"", true},
        {"a final separator, a derived handler", L"\\", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        WriteFile(L"tree/a.txt", "a");
        WriteFile(L"tree/sub/b.txt", "b");
        KString path((L"\\\\?\\" + tree + row.end).c_str());
        ZYLFileHandler plain;
        LookingHandler looking;
        ZYLFileHandler& handler = row.derived ? looking : plain;
        EXPECT_EQ(Listed(handler, path, false), NameSet{L"a.txt"});
        EXPECT_EQ(Listed(handler, path, true), (NameSet{L".", L"..", L"sub"}));
        EXPECT_TRUE(handler.DeleteDirectory(path));
        EXPECT_FALSE(Exists(L"tree"));
        if (row.derived) {
            EXPECT_EQ(looking.seen, 4); // the tree, sub, a.txt, b.txt
            EXPECT_EQ(looking.unnamed, 0);
        }
        EXPECT_EQ(ReadFile(L"sentinel"), "whole");
    }
}

} // namespace
