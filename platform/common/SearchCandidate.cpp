#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "common/GrowingArray.h"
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

TryResult SearchCandidate::ExistsAsWhole(const wchar_t* directoryText,
                                         const wchar_t* nameText) noexcept {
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

bool SearchCandidate::Grow(std::size_t needed) noexcept {
    return GrowBlock(mBuffer, mCapacity, needed, kFirstCapacity);
}

} // namespace zyl::platform
