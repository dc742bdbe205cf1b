#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Handles.h"
#include "SystemPath.h"
#include "common/DotNames.h"
#include "common/GrowingArray.h"
#include "common/RuntimeHeap.h"
#include "zyl/platform/FileSystem.h"
#include "zyl/platform/Text.h"

namespace zyl::platform {
namespace {

// A name of up to 255 bytes, the most a POSIX file system holds, gives at most 255 units:
// a byte never reads as more than one.
constexpr std::size_t kNameUnits = 256;

// The entries that one getdents64 call (Linux's) hands over: as many bytes as readdir's own
// buffer, so a listing makes the same calls, read here in place without readdir's lock and
// call per entry. Below the C runtime's threshold for a mapping of its own, so a listing
// does not map and fault in fresh pages for it each time.
constexpr std::size_t kListingBytes = 32 * 1024;

bool HasWildcards(const char* text) {
    return std::strpbrk(text, "*?") != nullptr;
}

// Steps past one unit of the name as it is listed: a UTF-8 character, or one byte that is
// not part of one. So "?" takes one unit of the listed text, as it takes one unit of a
// Windows name.
const char* NextCharacter(const char* p) {
    return p + SystemUnitLength(p);
}

// Whether the name matches the pattern by the Windows rules: "*" any run, "?" one character.
bool Matches(const char* pattern, const char* name) {
    const char* star = nullptr; // where the last "*" was, to retry from
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?') {
            ++pattern;
            name = NextCharacter(name);
        } else if (*pattern == *name) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = resume = NextCharacter(resume);
        } else {
            return false;
        }
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == 0;
}

// The attribute word of an entry that lstat described; name is relative to directory.
std::uint32_t AttributesOf(int directory, const char* name, const struct stat& entry) {
    if (S_ISLNK(entry.st_mode)) {
        struct stat target;
        bool toDirectory = fstatat(directory, name, &target, 0) == 0 && S_ISDIR(target.st_mode);
        return kAttributeReparsePoint | (toDirectory ? kAttributeDirectory : 0);
    }
    return S_ISDIR(entry.st_mode) ? kAttributeDirectory : kAttributeNormal;
}

// The attribute word of a listed entry: the listing's own type where it gives one, so that
// a plain file or directory costs no further call.
std::uint32_t AttributesOf(int directory, const dirent64& entry) {
    switch (entry.d_type) {
    case DT_DIR:
        return kAttributeDirectory;
    case DT_REG:
    case DT_FIFO:
    case DT_CHR:
    case DT_BLK:
    case DT_SOCK:
        return kAttributeNormal;
    default: { // a link, or a file system that does not say
        struct stat status;
        if (fstatat(directory, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            return kNoAttributes;
        return AttributesOf(directory, entry.d_name, status);
    }
    }
}

} // namespace

struct DirectoryEnumeration::State {
    posix::ScopedDescriptor directory;
    // The entries of the last getdents64 call, and where the next one starts; a directory
    // that cannot be read further ends the listing, as for readdir.
    GrowingArray<char> listing; // its room holds kListingBytes once the directory is open
    std::size_t listed = 0;
    std::size_t next = 0;
    // The pattern's last component; "*" lists everything, "." and ".." first.
    const char* match = nullptr;
    bool everything = false;
    int dotsLeft = 0; // of "." and "..", still to be yielded before the listing
    // The current entry's name as listed; turned into units only when asked for, since
    // a listing for one kind of entry skips the others. It stays valid until the next readdir.
    const char* listedName = nullptr;
    std::size_t listedLength = 0;
    bool converted = false;
    wchar_t name[kNameUnits] = {};
    std::uint32_t attributes = kNoAttributes;
    char text[1] = {}; // the pattern's bytes follow; allocated to fit

    static State* Make(const Utf8Text& pattern) {
        State* state = MakeStateWithTail<State>(pattern.Length());
        if (state)
            std::memcpy(state->text, pattern.Text(), pattern.Length() + 1);
        return state;
    }

    // A name of at most 255 bytes always fits: a byte never gives more than one unit.
    bool Yield(const char* entryName, std::uint32_t entryAttributes) {
        std::size_t length = std::strlen(entryName);
        if (length >= kNameUnits)
            return false;
        listedName = entryName;
        listedLength = length;
        converted = false;
        attributes = entryAttributes;
        return true;
    }
    const wchar_t* Name() {
        if (!converted) {
            converted = true;
            FromSystemBytes(listedName, listedLength, name, kNameUnits);
        }
        return name;
    }
    // The next entry of the listing, asking the system for more when the last call's are
    // used up; null at the end, or when the listing cannot go on.
    const dirent64* NextListed() {
        if (next >= listed) {
            ssize_t got = getdents64(directory.Get(), listing.Data(), kListingBytes);
            if (got <= 0)
                return nullptr;
            listed = static_cast<std::size_t>(got);
            next = 0;
        }
        const auto* entry = reinterpret_cast<const dirent64*>(listing.Data() + next);
        next += entry->d_reclen;
        return entry;
    }
    // Moves to the next entry that matches; false at the end of the listing.
    bool Advance() {
        if (dotsLeft > 0) {
            --dotsLeft;
            return Yield(dotsLeft == 1 ? "." : "..", kAttributeDirectory);
        }
        for (;;) {
            const dirent64* entry = NextListed();
            if (!entry)
                return false;
            if (everything ? IsDotOrDotDot(entry->d_name) : !Matches(match, entry->d_name))
                continue;
            // An entry that is gone by the time it is looked at is passed over, and so is a
            // name that does not fit: cut, it would name another entry.
            std::uint32_t entryAttributes = AttributesOf(directory.Get(), *entry);
            if (entryAttributes != kNoAttributes && Yield(entry->d_name, entryAttributes))
                return true;
        }
    }
};

EnumerationStart DirectoryEnumeration::Begin(const wchar_t* pattern, bool followLinks) noexcept {
    End();
    Utf8Text bytes;
    if (!pattern || !posix::ToSystemPath(pattern, bytes) || bytes.Length() == 0)
        return EnumerationStart::Failed;
    State* state = State::Make(bytes);
    if (!state)
        return EnumerationStart::Failed;
    mState = state;

    // Split into the directory and the last component. The directory loses its final
    // separators, so that opening it without following names a link itself.
    char* text = state->text;
    char* slash = std::strrchr(text, '/');
    const char* directory = ".";
    if (slash) {
        *slash = 0;
        state->match = slash + 1;
        char* end = slash;
        while (end > text + 1 && end[-1] == '/')
            *--end = 0;
        directory = slash == text ? "/" : text;
    } else {
        state->match = text;
    }
    if (*state->match == 0) {
        End();
        return EnumerationStart::Failed;
    }

    if (!HasWildcards(state->match)) {
        // A plain name is one entry or none: one lookup of the entry itself, without
        // following a final link, so a dangling link counts as an entry.
        struct stat entry;
        if (fstatat(AT_FDCWD, bytes.Text(), &entry, AT_SYMLINK_NOFOLLOW) != 0 ||
            !state->Yield(state->match, AttributesOf(AT_FDCWD, bytes.Text(), entry))) {
            End();
            return EnumerationStart::Failed;
        }
        return EnumerationStart::Started;
    }

    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW);
    int fd = open(directory, flags);
    if (fd < 0) {
        int reason = errno;
        struct stat target;
        bool linkToDirectory = !followLinks && (reason == ELOOP || reason == ENOTDIR) &&
                               stat(directory, &target) == 0 && S_ISDIR(target.st_mode);
        End();
        return linkToDirectory ? EnumerationStart::DirectoryIsLink : EnumerationStart::Failed;
    }
    state->directory.Reset(fd);
    if (!state->listing.Reserve(kListingBytes)) {
        End();
        return EnumerationStart::Failed;
    }
    state->everything = state->match[0] == '*' && state->match[1] == 0;
    // Windows yields "." and ".." first in a directory's listing, and callers rely on it;
    // the POSIX listing gives them in any place, so they are yielded first here and passed
    // over in the listing.
    state->dotsLeft = state->everything ? 2 : 0;
    if (!state->Advance()) {
        End();
        return EnumerationStart::Failed;
    }
    return EnumerationStart::Started;
}

bool DirectoryEnumeration::Next() noexcept {
    if (!mState)
        return false;
    if (mState->directory.IsValid() && mState->Advance())
        return true;
    End();
    return false;
}

void DirectoryEnumeration::End() noexcept {
    FreeState(mState);
}

const wchar_t* DirectoryEnumeration::Name() const noexcept {
    return mState ? mState->Name() : L"";
}

std::uint32_t DirectoryEnumeration::Attributes() const noexcept {
    return mState ? mState->attributes : kNoAttributes;
}

} // namespace zyl::platform
