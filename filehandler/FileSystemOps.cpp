// The well-known directories and the plain file-system operations.
#include "NewOwnedString.h"
#include "TempRootReports.h"
#include "ZYLFileHandler.h"
#include "zyl/platform/FailureCode.h"
#include "zyl/platform/FileSystem.h"
#include "zyl/platform/TempStorage.h"

namespace ZYL::Devices {
namespace {

namespace platform = zyl::platform;

void UseForwardSlashes(KString& text) {
    for (wchar_t* unit = text.Buffer(); *unit; ++unit)
        if (*unit == L'\\')
            *unit = L'/';
}

// A new string on the host heap holding the text with "/" for every "\"; null when it
// cannot be allocated.
KString* NewPathString(const wchar_t* text) {
    KString* result = NewOwnedString(text);
    if (result)
        UseForwardSlashes(*result);
    return result;
}

// The path whose making is being retried on this thread, after its parent was made.
// Should the platform report a missing parent once more, asking for the parent again would
// start the same recursion without end; the retry then ends with false instead.
thread_local const KString* tRetrying = nullptr;

class RetryMark {
public:
    explicit RetryMark(const KString& path) : mPrevious(tRetrying) { tRetrying = &path; }
    RetryMark(const RetryMark&) = delete;
    RetryMark& operator=(const RetryMark&) = delete;
    ~RetryMark() { tRetrying = mPrevious; }

private:
    const KString* mPrevious;
};

bool IsBeingRetried(const KString& path) {
    return tRetrying && *tRetrying == path;
}

} // namespace

KString* ZYLFileHandler::ExeDirectory() {
    // The platform's result is not examined: an executable path that cannot be had reads
    // as an empty text, and the directory of an empty text is empty.
    platform::WideText executable;
    platform::ExecutablePath(executable);
    KString* directory = NewPathString(executable.Text());
    if (!directory)
        return nullptr;
    wchar_t* units = directory->Buffer();
    wchar_t* lastSlash = nullptr;
    for (wchar_t* unit = units; *unit; ++unit)
        if (*unit == L'/')
            lastSlash = unit;
    if (lastSlash)
        lastSlash[1] = 0;
    return directory;
}

KString* ZYLFileHandler::CurrentDirectory() {
    platform::WideText current;
    if (!platform::CurrentDirectory(current))
        return nullptr;
    KString* directory = NewPathString(current.Text());
    if (!directory)
        return nullptr;
    // On Windows appended whatever the last unit is: a drive root, which the platform
    // writes with its separator, comes back with two. POSIX's root comes back as "/".
    std::uint64_t length = directory->GetLen();
    if (platform::AppendsSeparatorAfterSeparator() || length == 0 ||
        (*directory)[length - 1] != L'/')
        *directory += L"/";
    if (directory->Failed()) {
        delete directory;
        return nullptr;
    }
    return directory;
}

KString* ZYLFileHandler::TempDirectory() {
    KString* application = Sys::ApplicationTempDirectory();
    if (application && !application->IsEmpty())
        return application; // handed on as it stands; the caller owns it
    delete application;

    platform::WideText root;
    platform::PrivateRootChoice choice;
    bool found = platform::TempRoot(root, choice);
    // The user's own directory in a shared temp root was refused: the host is told why, and
    // which private root serves instead.
    ReportPrivateRoot(choice);
    if (!found)
        return nullptr;
    KString* directory = NewPathString(root.Text());
    // Makes the directory, with any missing parents, when it does not exist; a root that
    // cannot be made is returned all the same.
    MakeDirectory(directory);
    return directory;
}

bool ZYLFileHandler::IsDirectory(KString* path) {
    if (!path) {
        platform::Refuse(platform::Refusal::InvalidArgument);
        return false;
    }
    // A missing entry leaves the system's reason; an entry of another kind is told apart.
    std::uint32_t attributes = platform::GetAttributes(path->ToChars());
    if (attributes == platform::kNoAttributes)
        return false;
    if ((attributes & platform::kAttributeDirectory) == 0) {
        platform::Refuse(platform::Refusal::NotADirectory);
        return false;
    }
    return true;
}

bool ZYLFileHandler::MakeDirectory(KString* path) {
    if (!path || path->IsEmpty()) {
        platform::Refuse(platform::Refusal::InvalidArgument);
        return false;
    }
    switch (platform::MakeOneDirectory(path->ToChars())) {
    case platform::MakeDirectoryResult::Made:
    case platform::MakeDirectoryResult::AlreadyExists: // of whatever kind: a file counts too
        return true;
    case platform::MakeDirectoryResult::Failed:
        return false;
    case platform::MakeDirectoryResult::ParentMissing:
        break;
    }
    if (IsBeingRetried(*path))
        return false;

    // Without its last unit first, so that a path ending in a separator yields its true
    // parent: C:/a/b/ and C:/a/b both have the parent C:/a/.
    KString shortened = path->Left(path->GetLen() - 1);
    platform::WideText parentText;
    if (shortened.Failed() || !platform::SplitDriveAndDirectory(shortened.ToChars(), parentText))
        return false;
    KString parent(parentText.Text());
    if (parent.Failed() || !MakeDirectory(&parent))
        return false;

    RetryMark retrying(*path);
    return MakeDirectory(path);
}

bool ZYLFileHandler::DoFileCopy(const KString& source, const KString& target) {
    return platform::CopyOneFile(source.ToChars(), target.ToChars());
}

void ZYLFileHandler::FindFiles(const KString& directory, ListOfStrings& names, bool directories) {
    // "/*" whatever the directory ends with; a directory in Win32's "\\?\" form, which
    // takes no "/" as a separator, gets "\*".
    KString pattern = directory + platform::NameSeparatorAfter(directory.ToChars()) + L"*";
    if (pattern.Failed())
        return;
    platform::DirectoryEnumeration entries;
    if (!entries.Start(pattern.ToChars()))
        return;
    do {
        bool isDirectory = (entries.Attributes() & platform::kAttributeDirectory) != 0;
        if (isDirectory != directories)
            continue;
        // An empty entry costs no allocation; the name is then its only one.
        if (!names.Add(KString()))
            return;
        KString& added = names[names.Count() - 1];
        added = entries.Name();
        if (added.Failed()) {
            names.RemoveAt(names.Count() - 1);
            return;
        }
    } while (entries.Next());
}

} // namespace ZYL::Devices
