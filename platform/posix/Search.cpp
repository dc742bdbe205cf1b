#include "zyl/platform/Search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

#include "SystemPath.h"
#include "zyl/platform/Streams.h"

namespace zyl::platform {
namespace {

// Closes a directory stream when the lookup ends.
class DirectoryStream {
public:
    explicit DirectoryStream(const char* path) noexcept : mStream(opendir(path)) {}
    DirectoryStream(const DirectoryStream&) = delete;
    DirectoryStream& operator=(const DirectoryStream&) = delete;
    ~DirectoryStream() {
        if (mStream)
            closedir(mStream);
    }
    DIR* Get() const noexcept { return mStream; }

private:
    DIR* mStream;
};

bool IsContinuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Steps past one unit of a UTF-8 name: a lead byte and its continuation bytes, so that "?"
// takes one character as it takes one wide unit on Windows.
const char* NextUnit(const char* p) {
    ++p;
    while (IsContinuation(*p))
        ++p;
    return p;
}

// Whether the name matches the pattern by the Windows rules: "*" any run of units, the empty
// one included, "?" exactly one unit, anything else itself. Works back from the latest "*"
// only, so the cost stays within pattern length times name length.
bool Matches(const char* pattern, const char* name) {
    const char* star = nullptr;   // just after the latest "*"
    const char* resume = nullptr; // where the name goes on when that "*" takes one more unit
    while (*name) {
        if (*pattern == '*') {
            star = ++pattern;
            resume = name;
        } else if (*pattern == '?') {
            ++pattern;
            name = NextUnit(name);
        } else if (*pattern && *pattern == *name) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star;
            resume = NextUnit(resume);
            name = resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == 0;
}

// Whether any entry of the directory matches the pattern. The listing yields "." and "..",
// as a Windows enumeration does, so "*" matches in every directory that can be read.
bool AnyEntryMatches(const char* directory, const char* pattern) {
    DirectoryStream stream(directory);
    if (!stream.Get())
        return false;
    while (const dirent* entry = readdir(stream.Get()))
        if (Matches(pattern, entry->d_name))
            return true;
    return false;
}

} // namespace

bool EntryExists(const wchar_t* path) noexcept {
    Utf8Text file;
    if (!path || !*path || !posix::ToSystemPath(path, file))
        return false;
    char* text = file.Resize(file.Length());
    if (!text)
        return false;
    char* slash = std::strrchr(text, '/');
    char* last = slash ? slash + 1 : text;
    if (!std::strpbrk(last, "*?")) {
        // One lookup of the entry itself; a final link is not followed, so a dangling one
        // is an entry too.
        struct stat entry;
        return lstat(text, &entry) == 0;
    }
    if (!slash)
        return AnyEntryMatches(".", last);
    if (slash == text)
        return AnyEntryMatches("/", last);
    *slash = 0; // the text before the last component names the directory
    return AnyEntryMatches(text, last);
}

bool FullPath(const wchar_t* path, WideText& out) noexcept {
    return AbsolutePath(path, out);
}

} // namespace zyl::platform
