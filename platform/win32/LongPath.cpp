#include "LongPath.h"

#include <windows.h>

#include <cstdlib>
#include <cwchar>

#include "common/DotNames.h"
#include "common/GrowingArray.h"

namespace zyl::platform::win32 {
namespace {

bool IsSeparator(wchar_t unit) {
    return unit == L'/' || unit == L'\\';
}

// What GetFullPathNameW gives, on the C runtime's heap; null when it fails.
wchar_t* FullPathOf(const wchar_t* path) {
    // Without a buffer the answer is the room needed, the terminating zero included; a call that
    // fits answers the length without it, hence the strict comparison below.
    DWORD needed = GetFullPathNameW(path, 0, nullptr, nullptr);
    for (int attempt = 0; needed > 0 && attempt < 3; ++attempt) {
        auto* full = static_cast<wchar_t*>(std::malloc(needed * sizeof(wchar_t)));
        if (!full)
            return nullptr;
        DWORD written = GetFullPathNameW(path, needed, full, nullptr);
        if (written > 0 && written < needed)
            return full;
        std::free(full);
        needed = written; // the current directory changed meanwhile: try with its room
    }
    return nullptr;
}

} // namespace

LongPath::~LongPath() {
    std::free(mUnits);
}

bool LongPath::Reserve(std::size_t length) noexcept {
    return GrowBlock(mUnits, mRoom, length + 1, 256);
}

bool LongPath::SetTree(const wchar_t* path) noexcept {
    if (!path)
        return false;
    std::size_t length = std::wcslen(path);
    while (length > 0 && IsSeparator(path[length - 1]))
        --length;
    // For "C:/work/out/" length is now 11 and start 8, the "o" of "out". For "C:/" only "C:" is
    // left, and the colon stops the search at once.
    std::size_t start = length;
    while (start > 0 && !IsSeparator(path[start - 1]) && path[start - 1] != L':')
        --start;
    if (start == length)
        return false; // a root ("C:/", "//server/share/", "/") or nothing
    auto* trimmed = static_cast<wchar_t*>(std::malloc((length + 1) * sizeof(wchar_t)));
    if (!trimmed)
        return false;
    std::wmemcpy(trimmed, path, length);
    trimmed[length] = 0;
    // This must come before FullPathOf, which resolves dots: "a/.." would come back as a directory
    // the caller never named.
    if (IsDotOrDotDot(trimmed + start)) {
        std::free(trimmed);
        return false;
    }
    wchar_t* full = FullPathOf(trimmed);
    std::free(trimmed);
    if (!full)
        return false;

    // "\\?\C:\..." for a drive path, "\\?\UNC\server\share\..." for a share, as it stands
    // for a path in that form already.
    const wchar_t* prefix = L"\\\\?\\";
    const wchar_t* rest = full;
    if (std::wcsncmp(full, L"\\\\?\\", 4) == 0) {
        prefix = L"";
    } else if (IsSeparator(full[0]) && IsSeparator(full[1])) {
        // "\\server\share\a" loses its two leading separators and becomes
        // "\\?\UNC\server\share\a".
        prefix = L"\\\\?\\UNC\\";
        rest = full + 2;
    }
    std::size_t prefixLength = std::wcslen(prefix);
    std::size_t restLength = std::wcslen(rest);
    bool ok = Reserve(prefixLength + restLength);
    if (ok) {
        std::wmemcpy(mUnits, prefix, prefixLength);
        std::wmemcpy(mUnits + prefixLength, rest, restLength + 1);
        mLength = prefixLength + restLength;
        for (std::size_t i = prefixLength; i < mLength; ++i)
            if (mUnits[i] == L'/')
                mUnits[i] = L'\\';
        while (mLength > prefixLength && mUnits[mLength - 1] == L'\\')
            mUnits[--mLength] = 0;
    }
    std::free(full);
    return ok;
}

bool LongPath::Assign(const LongPath& other) noexcept {
    if (!Reserve(other.mLength))
        return false;
    std::wmemcpy(mUnits, other.Text(), other.mLength + 1);
    mLength = other.mLength;
    return true;
}

void LongPath::Truncate(std::size_t length) noexcept {
    // A length that isn't shorter is ignored; the room stays for later growth.
    if (mUnits && length < mLength) {
        mUnits[length] = 0;
        mLength = length;
    }
}

} // namespace zyl::platform::win32
