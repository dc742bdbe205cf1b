#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ZYLFileHandler.h"
#include "support/Scratch.h"

namespace zyltest {

using ZYL::Objects::KString;
using ZYL::Objects::ListOfStrings;

// A handler that writes each call of the operations that temporary storage uses into a
// log, as "TAG:Operation argument", and then does what the real handler does. A test can
// also make its temp root answer null or a text of its own.
class ProbeHandler : public ZYL::Devices::ZYLFileHandler {
public:
    explicit ProbeHandler(std::string tag = "probe") : mTag(std::move(tag)) {}

    KString* TempDirectory() override;
    bool IsDirectory(KString* path) override;
    bool MakeDirectory(KString* path) override;
    bool DeleteDirectory(const KString& path) override;
    bool DelFile(const KString& path) override;
    void FindFiles(const KString& directory, ListOfStrings& names, bool directories) override;

    std::vector<std::string> log;
    // When set, TempDirectory answers this text instead (an empty one too); with
    // nullRoot it answers null.
    bool overrideRoot = false;
    bool nullRoot = false;
    std::wstring root;
    // When set, called after each MakeDirectory with its path.
    std::function<void(const std::wstring& path)> afterMakeDirectory;
    // When set, called before each DelFile and DeleteDirectory with its path.
    std::function<void(const std::string& operation, const std::wstring& path)> beforeDelete;

    // The calls in the log whose operation is the one named.
    std::vector<std::string> Calls(const std::string& operation) const;
    // The same, but only those before the first call of another operation: the DelFile
    // calls of Clear itself come before its DeleteDirectory, whose walk calls DelFile too.
    std::vector<std::string> CallsBefore(const std::string& operation,
                                         const std::string& until) const;

private:
    bool IsCall(const std::string& entry, const std::string& operation) const;
    void Note(const std::string& operation, const std::wstring& argument = L"");
    std::string mTag;
};

// A scratch temp root for each test, set as the application's temporary directory with a
// final separator, so that the sweep root is its subdirectory "zyl".
class TempStoreTest : public ScratchTest {
protected:
    void SetUp() override;

    const std::wstring& TempRoot() const { return mTempRoot; }
    std::filesystem::path SweepRoot() const { return std::filesystem::path(mTempRoot + L"zyl"); }
    // The directories directly in the sweep root, by name, sorted.
    std::vector<std::wstring> SweepRootNames() const;
    // Plants a directory in the sweep root with the given files (relative paths), its last
    // write an hour back, past the sweep's grace period.
    std::filesystem::path PlantAbandoned(const std::wstring& name,
                                         const std::vector<std::wstring>& files = {}) const;

private:
    std::wstring mTempRoot;
};

// Sets a directory's last write an hour back, past the sweep's grace period; Backdate
// fails the test when it cannot, BackdateQuietly says so.
void Backdate(const std::filesystem::path& directory);
bool BackdateQuietly(const std::filesystem::path& directory);

// The path as the file system's functions take it; the handler's paths mix "/" and "\",
// which POSIX reads as one separator.
std::filesystem::path FsPath(const std::wstring& path);

// The name of an activated directory: its last step without the final "/".
std::wstring LastStep(const std::wstring& directory);

// A KString from the host heap taken over and released.
std::wstring Take(KString* text);

} // namespace zyltest
