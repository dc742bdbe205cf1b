#include "zyl/platform/Search.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <cwchar>

#include "PathSteps.h"
#include "SystemPath.h"
#include "common/GrowingArray.h"
#include "zyl/platform/FileSystem.h"
#include "zyl/platform/Streams.h"

namespace zyl::platform {

namespace {

// The lookup of an entry itself: a final link is not followed, so a dangling one is an entry
// too. The process's effective user and groups decide whether the path's directories may be
// searched, as they do for lstat, for the enumeration that a wildcard takes and for every
// open of what a search found; the real user's, which faccessat takes by default, could
// find what the process cannot open, or miss what it can. The effective ones are also the
// credentials the call already holds, so it puts on none for the lookup.
constexpr int kEntryLookupFlags = AT_SYMLINK_NOFOLLOW | AT_EACCESS;

// Whether the platform finds an entry for a path of the system's bytes whose "." and ".."
// steps are resolved. One lookup of the entry itself; only its existence is asked for, so
// nothing is copied out as lstat would.
bool ResolvedEntryExists(const char* bytes, std::size_t length) {
    const char* slash = std::strrchr(bytes, '/');
    if (std::strpbrk(slash ? slash + 1 : bytes, "*?")) {
        // Wildcards: a match of any entry of the directory, by the rules of the enumeration.
        WideText pattern;
        DirectoryEnumeration matches;
        return FromSystemBytes(bytes, length, pattern) && matches.Start(pattern.Text());
    }
    return faccessat(AT_FDCWD, bytes, F_OK, kEntryLookupFlags) == 0;
}

// Whether a part of the text between separators, its first and last parts among them, is
// "." or "..".
bool HasDotStep(const char* units, std::size_t size) {
    const char* end = units + size;
    for (const char* part = units; part <= end;) {
        const char* after =
            static_cast<const char*>(std::memchr(part, '/', static_cast<std::size_t>(end - part)));
        if (!after)
            after = end;
        std::size_t length = static_cast<std::size_t>(after - part);
        if ((length == 1 || length == 2) && part[0] == '.' && part[length - 1] == '.')
            return true;
        part = after + 1;
    }
    return false;
}

} // namespace

// "." and ".." are resolved by the text before the lookup, as Windows resolves them, so that
// the path that FullPath makes of a candidate names the very entry that was found: the
// system would take "lnk/../x" through the link, to x beside the link's target.
bool EntryExists(const wchar_t* path) noexcept {
    Utf8Text file;
    if (!path || !*path || !posix::ToSystemPath(path, file))
        return false;
    char* bytes = file.Resize(file.Length());
    return ResolvedEntryExists(bytes, posix::ResolveStepsByText(bytes));
}

bool SearchText::Assign(const wchar_t* text) noexcept {
    mReady = false;
    Utf8Text bytes;
    if (!text || !posix::ToSystemPath(text, bytes))
        return false;
    if (!GrowBlock(mUnits, mRoom, bytes.Length() + 1, 0))
        return false;
    char* units = mUnits;
    std::memcpy(units, bytes.Text(), bytes.Length() + 1);
    mSize = bytes.Length();
    const char* slash = std::strrchr(units, '/');
    mHasSeparator = slash != nullptr;
    mLastIsSpecial = std::strpbrk(slash ? slash + 1 : units, "*?") != nullptr;
    mEndIsSpecial = false;
    mHasDotStep = HasDotStep(units, mSize);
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

int SearchCandidate::PlainEntryLookup(char* units, bool hasDotStep) noexcept {
    // Without a step the text names what the system finds; runs of "/", which the resolving
    // would also fold, the system reads as one. The last component is then the plain one that
    // the join made, so no wildcard needs looking for. The system's answer is the result,
    // so that its call is the last thing done here.
    if (!hasDotStep)
        return faccessat(AT_FDCWD, units, F_OK, kEntryLookupFlags);
    return ResolvedEntryExists(units, posix::ResolveStepsByText(units)) ? 0 : -1;
}

bool FullPath(const wchar_t* path, WideText& out) noexcept {
    return AbsolutePath(path, out);
}

} // namespace zyl::platform
