#include "zyl/platform/Search.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "SystemPath.h"
#include "zyl/platform/FileSystem.h"
#include "zyl/platform/Streams.h"

namespace zyl::platform {

bool EntryExists(const wchar_t* path) noexcept {
    Utf8Text file;
    if (!path || !*path || !posix::ToSystemPath(path, file))
        return false;
    const char* slash = std::strrchr(file.Text(), '/');
    if (std::strpbrk(slash ? slash + 1 : file.Text(), "*?")) {
        // Wildcards: a match of any entry of the directory, by the rules of the enumeration.
        DirectoryEnumeration matches;
        return matches.Start(path);
    }
    // One lookup of the entry itself; a final link is not followed, so a dangling one is an
    // entry too. Only its existence is asked for, so nothing is copied out as lstat would.
    return faccessat(AT_FDCWD, file.Text(), F_OK, AT_SYMLINK_NOFOLLOW) == 0;
}

bool SearchText::Assign(const wchar_t* text) noexcept {
    mReady = false;
    Utf8Text bytes;
    if (!text || !posix::ToSystemPath(text, bytes))
        return false;
    char* units = static_cast<char*>(std::realloc(mUnits, bytes.Length() + 1));
    if (!units)
        return false;
    std::memcpy(units, bytes.Text(), bytes.Length() + 1);
    mUnits = units;
    mSize = bytes.Length();
    const char* slash = std::strrchr(units, '/');
    mHasSeparator = slash != nullptr;
    mLastIsSpecial = std::strpbrk(slash ? slash + 1 : units, "*?") != nullptr;
    mEndIsSpecial = false;
    // The units that stand for single bytes: U+DC80 + (byte - 0x80) for the bytes above
    // 0x7F; 0x80..0xBF are the continuation bytes.
    std::size_t length = std::wcslen(text);
    auto byteOf = [](wchar_t unit) { return static_cast<std::uint32_t>(unit) - 0xDC00; };
    mOpensWithByteUnit = length && byteOf(text[0]) >= 0x80 && byteOf(text[0]) <= 0xBF;
    mClosesWithByteUnit =
        length && byteOf(text[length - 1]) >= 0x80 && byteOf(text[length - 1]) <= 0xFF;
    mReady = true;
    return true;
}

bool SearchCandidate::PlainEntryExists(const char* units) noexcept {
    return faccessat(AT_FDCWD, units, F_OK, AT_SYMLINK_NOFOLLOW) == 0;
}

bool FullPath(const wchar_t* path, WideText& out) noexcept {
    return AbsolutePath(path, out);
}

} // namespace zyl::platform
