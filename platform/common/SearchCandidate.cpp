#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "zyl/platform/Search.h"

namespace zyl::platform {
namespace {

// The first buffer holds most paths; a longer one grows it for the rest of the search.
constexpr std::size_t kFirstCapacity = 512;

} // namespace

SearchText::~SearchText() {
    std::free(mUnits);
}

SearchCandidate::~SearchCandidate() {
    std::free(mBuffer);
}

TryResult SearchCandidate::Exists(const SearchText& directory, const wchar_t* directoryText,
                                  const SearchText& name, const wchar_t* nameText) noexcept {
    // The joined text's last component is the name's, or the directory's tail with the name
    // when the name has no separator of its own.
    bool plain = directory.mReady && name.mReady && !name.mLastIsSpecial && !name.mEndIsSpecial &&
                 (name.mHasSeparator || !directory.mLastIsSpecial) &&
                 !(directory.mClosesWithByteUnit && name.mOpensWithByteUnit);
    if (!plain) {
        // Wildcards, a join that the system's form cannot take part by part, or a text that
        // could not be taken in: the joined text goes the general way.
        std::size_t head = std::wcslen(directoryText), tail = std::wcslen(nameText);
        auto* joined = static_cast<wchar_t*>(std::malloc((head + tail + 1) * sizeof(wchar_t)));
        if (!joined)
            return TryResult::Failed;
        std::memcpy(joined, directoryText, head * sizeof(wchar_t));
        std::memcpy(joined + head, nameText, (tail + 1) * sizeof(wchar_t));
        bool exists = EntryExists(joined);
        std::free(joined);
        return exists ? TryResult::Found : TryResult::Missing;
    }
    // A zero as wide as the widest system unit ends the text on every platform.
    std::size_t needed = directory.mSize + name.mSize + sizeof(wchar_t);
    if (needed > mCapacity) {
        std::size_t capacity = mCapacity ? mCapacity * 2 : kFirstCapacity;
        while (capacity < needed)
            capacity *= 2;
        char* buffer = static_cast<char*>(std::realloc(mBuffer, capacity));
        if (!buffer)
            return TryResult::Failed;
        mBuffer = buffer;
        mCapacity = capacity;
    }
    if (directory.mSize)
        std::memcpy(mBuffer, directory.mUnits, directory.mSize);
    if (name.mSize)
        std::memcpy(mBuffer + directory.mSize, name.mUnits, name.mSize);
    std::memset(mBuffer + directory.mSize + name.mSize, 0, sizeof(wchar_t));
    return PlainEntryExists(mBuffer) ? TryResult::Found : TryResult::Missing;
}

} // namespace zyl::platform
