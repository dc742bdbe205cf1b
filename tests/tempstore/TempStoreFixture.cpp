/*
 * Records what temporary storage asks of its file handler and builds the directories that its
 * sweep looks at. Each ProbeHandler override appends to the log before it runs a hook or the real
 * operation, so entries stand in the order in which calls began, nested ones included. Calls and
 * CallsBefore only read that log afterwards. TempStoreTest::SetUp has to set the temp root before
 * SweepRoot and the functions built on it are used.
 */
#include "tempstore/TempStoreFixture.h"

#include <algorithm>
#include <fstream>

#include "zyl/platform/FileTimes.h"
#include "zyl/platform/TempStorage.h"

namespace zyltest {
namespace fs = std::filesystem;
using ZYL::Objects::KString;

// nullRoot and root count only while overrideRoot is set, and nullRoot then wins over root.
KString* ProbeHandler::TempDirectory() {
    Note("TempDirectory");
    if (!overrideRoot)
        return ZYLFileHandler::TempDirectory();
    return nullRoot ? nullptr : new KString(root.c_str());
}

bool ProbeHandler::IsDirectory(KString* path) {
    Note("IsDirectory", path ? path->ToChars() : L"(null)");
    return ZYLFileHandler::IsDirectory(path);
}

bool ProbeHandler::MakeDirectory(KString* path) {
    Note("MakeDirectory", path ? path->ToChars() : L"(null)");
    bool made = ZYLFileHandler::MakeDirectory(path);
    // Runs after a failed attempt too, but the result is already taken, so the hook cannot change
    // the return value.
    if (afterMakeDirectory && path)
        afterMakeDirectory(path->ToChars());
    return made;
}

bool ProbeHandler::DeleteDirectory(const KString& path) {
    Note("DeleteDirectory", path.ToChars());
    if (beforeDelete)
        beforeDelete("DeleteDirectory", path.ToChars());
    return ZYLFileHandler::DeleteDirectory(path);
}

bool ProbeHandler::DelFile(const KString& path) {
    Note("DelFile", path.ToChars());
    if (beforeDelete)
        beforeDelete("DelFile", path.ToChars());
    return ZYLFileHandler::DelFile(path);
}

void ProbeHandler::FindFiles(const KString& directory, ListOfStrings& names, bool directories) {
    Note("FindFiles", directory.ToChars());
    ZYLFileHandler::FindFiles(directory, names, directories);
}

bool ProbeHandler::IsCall(const std::string& entry, const std::string& operation) const {
    // The entry must end or have a space right after the prefix: "probe:Delete" is 12 characters
    // long and "probe:DeleteDirectory x" has a 'D' at index 12, so asking for Delete does not
    // count DeleteDirectory.
    std::string prefix = mTag + ":" + operation;
    return entry.compare(0, prefix.size(), prefix) == 0 &&
           (entry.size() == prefix.size() || entry[prefix.size()] == ' ');
}

std::vector<std::string> ProbeHandler::Calls(const std::string& operation) const {
    std::vector<std::string> calls;
    for (const std::string& entry : log)
        if (IsCall(entry, operation))
            calls.push_back(entry);
    return calls;
}

std::vector<std::string> ProbeHandler::CallsBefore(const std::string& operation,
                                                   const std::string& until) const {
    std::vector<std::string> calls;
    for (const std::string& entry : log) {
        // Tested first, so naming one operation for both gives an empty list; when it never
        // occurs, the result equals that of Calls.
        if (IsCall(entry, until))
            break;
        if (IsCall(entry, operation))
            calls.push_back(entry);
    }
    return calls;
}

void ProbeHandler::Note(const std::string& operation, const std::wstring& argument) {
    log.push_back(mTag + ":" + operation + (argument.empty() ? "" : " " + Show(argument)));
}

void TempStoreTest::SetUp() {
    ScratchTest::SetUp();
    MakeDirs(L"temp");
    // SweepRoot appends "zyl" without a separator of its own, so the final slash must stay.
    mTempRoot = At(L"temp/");
    ZYL::Devices::Sys::SetApplicationTempDirectory(KString(mTempRoot.c_str()));
}

std::vector<std::wstring> TempStoreTest::SweepRootNames() const {
    std::vector<std::wstring> names;
    std::error_code error;
    // With the error code, a sweep root not made yet gives an empty list instead of an exception.
    for (const auto& entry : fs::directory_iterator(SweepRoot(), error))
        names.push_back(entry.path().filename().wstring());
    std::sort(names.begin(), names.end());
    return names;
}

fs::path TempStoreTest::PlantAbandoned(const std::wstring& name,
                                       const std::vector<std::wstring>& files) const {
    fs::path directory = SweepRoot() / name;
    fs::create_directories(directory);
    for (const std::wstring& file : files) {
        fs::create_directories((directory / file).parent_path());
        std::ofstream(directory / file) << "content";
    }
    // Comes last, since creating entries in the directory renews its last write time.
    Backdate(directory);
    return directory;
}

bool BackdateQuietly(const fs::path& directory) {
    return zyl::platform::SetLastWriteTime(directory.wstring().c_str(),
                                           zyl::platform::CalendarTimeSeconds() - 3600);
}

void Backdate(const fs::path& directory) {
    EXPECT_TRUE(BackdateQuietly(directory)) << "cannot backdate " << Show(directory.wstring());
}

fs::path FsPath(const std::wstring& path) {
    std::wstring text = path;
    // On POSIX std::filesystem takes a backslash as part of a name, so a\b/c has to become a/b/c.
    std::replace(text.begin(), text.end(), L'\\', L'/');
    return fs::path(text);
}

std::wstring LastStep(const std::wstring& directory) {
    std::wstring text = directory;
    // Without this, "root/ab/" would give an empty step instead of "ab"; a text of separators
    // alone still gives an empty one.
    while (!text.empty() && (text.back() == L'/' || text.back() == L'\\'))
        text.pop_back();
    std::size_t cut = text.find_last_of(L"/\\");
    return cut == std::wstring::npos ? text : text.substr(cut + 1);
}

std::wstring Take(KString* text) {
    // Null gives an empty text; otherwise the text is copied before the delete, after which the
    // caller's pointer is dead.
    std::wstring copy = text ? text->ToChars() : L"";
    delete text;
    return copy;
}

} // namespace zyltest
