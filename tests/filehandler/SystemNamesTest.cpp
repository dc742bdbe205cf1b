// Names as the file system holds them, handed back to the operations: every listed text
// names its own entry and no other, and a tree of such names is deleted whole and alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ZYLFileHandler.h"
#include "filehandler/FileSystemSupport.h"
#include "support/Scratch.h"
#include "support/SystemNames.h"
#include "support/Text.h"

namespace {

namespace fs = std::filesystem;
using ZYL::Devices::IBinaryIOHandler;
using ZYL::Devices::ZYLFileHandler;
using ZYL::Objects::KString;
using ZYL::Objects::ListOfStrings;
using zyltest::ReadText;
using zyltest::SystemName;

// Parents are made first because an ofstream creates none. A failed ASSERT_TRUE returns from this
// helper only, so the calling test goes on with the failure recorded.
void Write(const fs::path& file, const std::string& content) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << content;
    ASSERT_TRUE(out.good()) << "cannot write " << file.string();
}

// Looks at the entry itself, so a dangling link counts as present. A lookup that fails reads as
// absent instead of throwing.
bool EntryExists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// Lets unique_ptr release a stream through the interface's own Delete() on every way out of a
// scope, a failed ASSERT included.
struct DeleteStream {
    void operator()(IBinaryIOHandler* stream) const { stream->Delete(); }
};

class SystemNamesTest : public zyltest::ScratchTest {
protected:
    fs::path Path(const std::wstring& relative) const { return fs::path(At(relative)); }
    // Joins by plain text, so relative must end in "/". The handler gets this wide text, while the
    // checks reach the same entry through NativeName, independently of how the handler reads the
    // text.
    KString Text(const std::wstring& relative, const SystemName& name) const {
        return KString((At(relative) + name.text).c_str());
    }
    // The set drops duplicates: a count of 1 shows that a name was listed, not that it was listed
    // only once.
    std::set<std::wstring> Listed(const std::wstring& relative, bool directories) {
        ListOfStrings names;
        handler.FindFiles(KAt(relative), names, directories);
        return zyltest::AsSet(names);
    }
    // Entries beside the trees that a walk led astray would hit: "..\S" and "\.." aim at
    // the parent of the directory that holds them, "\" at that directory itself.
    void PlantSentinels() const {
        Write(Path(L"S/f1"), "sentinel");
        Write(Path(L"names/S/f1"), "sentinel");
    }
    void ExpectSentinelsWhole() const {
        EXPECT_EQ(ReadText(Path(L"S/f1")), "sentinel");
        EXPECT_EQ(ReadText(Path(L"names/S/f1")), "sentinel");
    }
    ZYLFileHandler handler;
};

// All entries are made before the first is deleted, so an operation that takes one name for
// another hits an entry that a later check misses. Each row goes through listing, lookup, copy,
// read and deletion using the listed text alone.
TEST_F(SystemNamesTest, EveryListedNameNamesItsOwnEntryInEveryOperation) {
    const std::vector<const SystemName*> rows = zyltest::NamesThisPlatformHolds();
    PlantSentinels();
    for (const SystemName* name : rows) {
        // The label is the content, so whatever is read back tells which entry was really opened.
        Write(Path(L"names/files") / zyltest::NativeName(*name), name->label);
        Write(Path(L"names/dirs") / zyltest::NativeName(*name) / "inner", name->label);
    }
    fs::create_directories(Path(L"names/copies"));

    for (std::size_t row = 0; row < rows.size(); ++row) {
        const SystemName& name = *rows[row];
        SCOPED_TRACE(name.label);
        const fs::path file = Path(L"names/files") / zyltest::NativeName(name);
        const fs::path directory = Path(L"names/dirs") / zyltest::NativeName(name);

        // A file: listed as its text, and that text names it.
        ASSERT_EQ(Listed(L"names/files", false).count(name.text), 1u);
        KString filePath = Text(L"names/files/", name);
        EXPECT_FALSE(handler.IsDirectory(&filePath));
        zyltest::OwnedKString found(handler.FindFile(&filePath, 0));
        ASSERT_TRUE(found);
#ifndef _WIN32
        EXPECT_EQ(std::wstring(found->ToChars()), std::wstring(filePath.ToChars()));
#endif
        // The name serves first as the source of a copy, then as the target. The plain file in
        // between is reused by every row, and comparing its content with the label exposes a copy
        // that left the previous row's bytes there.
        EXPECT_TRUE(handler.DoFileCopy(filePath, KAt(L"names/copy")));
        EXPECT_EQ(ReadText(Path(L"names/copy")), name.label);
        KString copyPath = Text(L"names/copies/", name);
        EXPECT_TRUE(handler.DoFileCopy(KAt(L"names/copy"), copyPath));
        EXPECT_EQ(ReadText(Path(L"names/copies") / zyltest::NativeName(name)), name.label);
        {
            // The braces end the stream's life before DelFile below, since an open handle can
            // block a deletion on Windows.
            std::unique_ptr<IBinaryIOHandler, DeleteStream> stream(
                handler.NewBinaryIOHandler(filePath, true));
            ASSERT_TRUE(stream);
            std::string content(64, '\0');
            int read = stream->ReadBytes(&content[0], static_cast<int>(content.size()));
            // A negative result is clamped to 0 and compares as empty text instead of turning into
            // a huge length. Labels must fit the 64-byte buffer, or they come back cut and fail
            // here.
            EXPECT_EQ(content.substr(0, read > 0 ? static_cast<std::size_t>(read) : 0), name.label);
        }
        EXPECT_TRUE(handler.DelFile(filePath));
        EXPECT_FALSE(EntryExists(file));

        // A directory: listed as its text, and that text names it.
        ASSERT_EQ(Listed(L"names/dirs", true).count(name.text), 1u);
        KString directoryPath = Text(L"names/dirs/", name);
        EXPECT_TRUE(handler.IsDirectory(&directoryPath));
        // Finding exactly "inner" shows that the listing went into this directory and did not fall
        // back to its parent.
        EXPECT_EQ(Listed(std::wstring(L"names/dirs/") + name.text, false),
                  std::set<std::wstring>{L"inner"});
        // Making a child through the text tests the name as a middle component too, and leaves the
        // directory with a file and a subdirectory for DeleteDirectory to clear.
        KString madePath = directoryPath + L"/made";
        EXPECT_TRUE(handler.MakeDirectory(&madePath));
        EXPECT_TRUE(fs::is_directory(directory / "made"));
        EXPECT_TRUE(handler.DeleteDirectory(directoryPath));
        EXPECT_FALSE(EntryExists(directory));

        // Every other entry stays, a look-alike's among them.
        for (std::size_t later = row + 1; later < rows.size(); ++later) {
            EXPECT_TRUE(EntryExists(Path(L"names/files") / zyltest::NativeName(*rows[later])))
                << rows[later]->label;
            EXPECT_TRUE(EntryExists(Path(L"names/dirs") / zyltest::NativeName(*rows[later])))
                << rows[later]->label;
        }
        ExpectSentinelsWhole();
    }
    // Empty directories at the end also show that no operation left a stray entry under a misread
    // name.
    EXPECT_TRUE(fs::is_empty(Path(L"names/files")));
    EXPECT_TRUE(fs::is_empty(Path(L"names/dirs")));
}

// Pairs every name with every name, so each one occurs both as a directory and as a file inside
// each of the others: three names would give three directories and nine files, plus "top".
TEST_F(SystemNamesTest, ATreeOfSuchNamesIsDeletedWholeAndNothingBesideIt) {
    const std::vector<const SystemName*> rows = zyltest::NamesThisPlatformHolds();
    PlantSentinels();
    for (const SystemName* outer : rows)
        for (const SystemName* inner : rows)
            Write(Path(L"names/tree") / zyltest::NativeName(*outer) / zyltest::NativeName(*inner),
                  inner->label);
    Write(Path(L"names/tree/top"), "top");

    EXPECT_TRUE(handler.DeleteDirectory(KAt(L"names/tree")));
    EXPECT_FALSE(EntryExists(Path(L"names/tree")));
    ExpectSentinelsWhole();
    // Only the sentinel's directory may remain, which also rules out entries that the walk might
    // have created or moved here.
    EXPECT_EQ(Names(L"names"), std::vector<std::wstring>{L"S"});
}

TEST_F(SystemNamesTest, TextThatNoNameReadsAsActsOnNothing) {
#ifdef _WIN32
    GTEST_SKIP() << "every wide text is a Windows name: lone surrogates are names there";
#else
    Write(Path(L"file"), "kept");
    for (const zyltest::UnwritableText& text : zyltest::UnwritableTexts()) {
        SCOPED_TRACE(text.label);
        // The parent "new" is never made, so an operation that creates even part of the path shows
        // up in the listing at the end of the loop.
        KString path((At(L"new/") + text.text).c_str());
        EXPECT_FALSE(handler.MakeDirectory(&path));
        EXPECT_FALSE(handler.IsDirectory(&path));
        EXPECT_FALSE(handler.DoFileCopy(KAt(L"file"), path));
        EXPECT_FALSE(handler.DelFile(path));
        EXPECT_FALSE(handler.DeleteDirectory(path));
        zyltest::OwnedKString found(handler.FindFile(&path, 0));
        EXPECT_FALSE(found);
        // A directory of another name would be made by a lossy reading: nothing is.
        EXPECT_EQ(Names(L""), std::vector<std::wstring>{L"file"});
    }
    // The file was the source of each refused copy, so its content must have survived all of them.
    EXPECT_EQ(ReadText(Path(L"file")), "kept");
#endif
}

} // namespace
