#include <windows.h>

#include <cstdlib>
#include <cwchar>

#include "Handles.h"
#include "common/RuntimeHeap.h"
#include "zyl/platform/FileSystem.h"

namespace zyl::platform {
namespace {

bool IsSeparator(wchar_t unit) {
    return unit == L'/' || unit == L'\\';
}

// Whether the directory of the pattern is a link or junction to a directory. Only the
// walk that must stay inside its tree asks, and it pays the one call for it.
bool DirectoryIsLink(const wchar_t* pattern) {
    std::size_t end = 0; // the directory runs up to the last separator
    for (std::size_t i = 0; pattern[i]; ++i)
        if (IsSeparator(pattern[i]))
            end = i;
    // Its own final separators go, or the question would be about what the link names;
    // a root ("C:/", "/") keeps its one.
    while (end > 0 && IsSeparator(pattern[end - 1]))
        --end;
    if (end == 0 || pattern[end - 1] == L':')
        return false;
    auto* directory = static_cast<wchar_t*>(std::malloc((end + 1) * sizeof(wchar_t)));
    if (!directory)
        return false;
    std::wmemcpy(directory, pattern, end);
    directory[end] = 0;
    DWORD attributes = GetFileAttributesW(directory);
    std::free(directory);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
           (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

struct DirectoryEnumeration::State {
    win32::ScopedFindHandle find;
    WIN32_FIND_DATAW entry{};
};

EnumerationStart DirectoryEnumeration::Begin(const wchar_t* pattern, bool followLinks) noexcept {
    End();
    if (!pattern)
        return EnumerationStart::Failed;
    if (!followLinks && DirectoryIsLink(pattern))
        return EnumerationStart::DirectoryIsLink;
    mState = MakeState<State>();
    if (!mState)
        return EnumerationStart::Failed;
    // The basic information leaves out the short 8.3 name, which no caller reads, and the
    // large fetch takes the entries from the file system in bigger batches: fewer trips
    // into the kernel for a large directory.
    mState->find.Reset(FindFirstFileExW(pattern, FindExInfoBasic, &mState->entry,
                                        FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!mState->find.IsValid()) {
        End();
        return EnumerationStart::Failed;
    }
    return EnumerationStart::Started;
}

bool DirectoryEnumeration::Next() noexcept {
    if (!mState)
        return false;
    if (FindNextFileW(mState->find.Get(), &mState->entry))
        return true;
    End();
    return false;
}

void DirectoryEnumeration::End() noexcept {
    FreeState(mState);
}

const wchar_t* DirectoryEnumeration::Name() const noexcept {
    return mState ? mState->entry.cFileName : L"";
}

std::uint32_t DirectoryEnumeration::Attributes() const noexcept {
    return mState ? mState->entry.dwFileAttributes : kNoAttributes;
}

} // namespace zyl::platform
