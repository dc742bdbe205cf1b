#include "zyl/platform/Search.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "Handles.h"
#include "common/GrowingArray.h"

namespace zyl::platform {

bool EntryExists(const wchar_t* path) noexcept {
    if (!path || !*path)
        return false;
    // The candidate itself is the pattern: the system reads its wildcards, and any entry it
    // yields is a match. Only the answer matters, so the search ends at once.
    WIN32_FIND_DATAW entry;
    win32::ScopedFindHandle search(FindFirstFileW(path, &entry));
    return search.IsValid();
}

namespace {

bool IsSeparator(wchar_t unit) {
    return unit == L'/' || unit == L'\\';
}

} // namespace

bool SearchText::Assign(const wchar_t* text) noexcept {
    mReady = false;
    if (!text)
        return false;
    std::size_t length = std::wcslen(text);
    std::size_t size = length * sizeof(wchar_t);
    if (!GrowBlock(mUnits, mRoom, size + sizeof(wchar_t), 0))
        return false;
    std::memcpy(mUnits, text, size + sizeof(wchar_t));
    mSize = size;
    std::size_t last = length;
    while (last > 0 && !IsSeparator(text[last - 1]))
        --last;
    mHasSeparator = last > 0;
    // The units that the system's search reads as wildcards ("<", ">" and '"' too), and ":"
    // of a drive or a stream: such a last component takes the general way.
    mLastIsSpecial = std::wcspbrk(text + last, L"*?<>\":") != nullptr;
    wchar_t end = length ? text[length - 1] : L'\0';
    mEndIsSpecial = length == 0 || IsSeparator(end) || end == L'.' || end == L' ';
    mOpensWithByteUnit = false;
    mClosesWithByteUnit = false;
    mHasDotStep = false; // the system resolves the steps of every path it is given
    mReady = true;
    return true;
}

// A plain entry name is found by the system's search exactly when its attributes can be
// read, and reading them opens no search handle.
int SearchCandidate::PlainEntryLookup(char* units, bool) noexcept {
    return GetFileAttributesW(reinterpret_cast<const wchar_t*>(units)) != INVALID_FILE_ATTRIBUTES
               ? 0
               : -1;
}

bool FullPath(const wchar_t* path, WideText& out) noexcept {
    if (!path || !*path)
        return false;
    // 260 units, the terminating zero included. A result that does not fit comes back as the
    // size it would need, with the buffer left unwritten.
    wchar_t buffer[260];
    DWORD written = GetFullPathNameW(path, 260, buffer, nullptr);
    if (written == 0 || written >= 260)
        return false;
    return out.Assign(buffer, written);
}

} // namespace zyl::platform
