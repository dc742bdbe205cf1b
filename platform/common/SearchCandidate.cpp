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

void SearchCandidate::SetName(const wchar_t* nameText) noexcept {
    mNameText = nameText ? nameText : L"";
    mName.Assign(mNameText); // a name not taken in goes the general way
    mNameRewritten = true;
}

bool SearchCandidate::PlaceName(std::size_t directorySize) noexcept {
    // A zero as wide as the widest system unit ends the text on every platform. The room and
    // the units' sizes are all even, so a joined text of wide units starts on a unit's
    // boundary.
    std::size_t tail = mName.mSize + sizeof(wchar_t);
    if (directorySize > static_cast<std::size_t>(-1) - tail ||
        !GrowBlock(mBuffer, mCapacity, directorySize + tail, kFirstCapacity))
        return false;
    mNameAt = mCapacity - tail;
    if (mName.mSize)
        std::memcpy(mBuffer + mNameAt, mName.mUnits, mName.mSize);
    std::memset(mBuffer + mNameAt + mName.mSize, 0, sizeof(wchar_t));
    mNameRewritten = false;
    return true;
}

} // namespace zyl::platform
