/*
 * Keeps a zero-terminated wide text in units it owns on the host heap, and records running out of
 * memory in a flag instead of throwing. Constructors, assignments and Left fill the units through
 * Assign, appends go through Append and Reserve, and operator+ builds its result in Joined. The
 * length is cached; Buffer marks it stale and GetLen counts it again. A failed string reads as
 * empty and refuses appends until an assignment succeeds.
 */
#include "zyl/objects/KString.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <utility>

namespace ZYL::Objects {
namespace {

// Null counts as length zero, so members that take a plain pointer treat it as an empty text.
std::uint64_t LengthOf(const wchar_t* text) noexcept {
    return text ? std::wcslen(text) : 0;
}

} // namespace

KString::KString(const wchar_t* text) noexcept {
    Assign(text, LengthOf(text));
}

// A copy of a failed string is failed too, so a lost text does not pass for an empty one.
KString::KString(const KString& other) noexcept {
    if (!Assign(other.ToChars(), other.GetLen()) || other.mFailed)
        MarkFailed();
}

KString::~KString() {
    HeapOperators::operator delete[](mUnits);
}

KString& KString::operator=(const KString& other) noexcept {
    // Without this test, assigning a failed string to itself would clear the flag on both sides
    // and turn the failure into a valid empty string.
    if (this != &other) {
        mFailed = false;
        if (!Assign(other.ToChars(), other.GetLen()) || other.mFailed)
            MarkFailed();
    }
    return *this;
}

KString& KString::operator=(const wchar_t* text) noexcept {
    // Cleared first, because Assign sets the flag on failure but does not reset it on success.
    mFailed = false;
    Assign(text, LengthOf(text));
    return *this;
}

// Appending a failed string fails this one as well and drops the text it held.
KString& KString::operator+=(const KString& other) noexcept {
    if (!Append(other.ToChars(), other.GetLen()) || other.mFailed)
        MarkFailed();
    return *this;
}

KString& KString::operator+=(const wchar_t* text) noexcept {
    Append(text, LengthOf(text));
    return *this;
}

// Exchanges the blocks without allocating, so it cannot fail; a pointer into the units follows
// them to the other string.
void KString::Swap(KString& other) noexcept {
    std::swap(mUnits, other.mUnits);
    std::swap(mLength, other.mLength);
    std::swap(mCapacity, other.mCapacity);
    std::swap(mLengthStale, other.mLengthStale);
    std::swap(mFailed, other.mFailed);
    std::swap(mEmpty, other.mEmpty);
}

// The failed flag takes no part, so a failed string equals an empty one.
bool KString::operator==(const KString& other) const noexcept {
    std::uint64_t length = GetLen();
    return length == other.GetLen() &&
           std::wmemcmp(ToChars(), other.ToChars(), static_cast<std::size_t>(length)) == 0;
}

bool KString::operator==(const wchar_t* text) const noexcept {
    return std::wcscmp(ToChars(), text ? text : L"") == 0;
}

KString KString::operator+(const KString& other) const noexcept {
    return Joined(other.ToChars(), other.GetLen(), other.mFailed);
}

KString KString::operator+(const wchar_t* text) const noexcept {
    return Joined(text, LengthOf(text), false);
}

// This string followed by the text, in one allocation of the full length rather than a copy
// that the append then outgrows; marked failed when either part or the allocation failed.
KString KString::Joined(const wchar_t* text, std::uint64_t length, bool failed) const noexcept {
    KString result;
    std::uint64_t kept = GetLen();
    // A total of zero skips Reserve, which would otherwise allocate one unit for the terminator;
    // an empty result holds no memory.
    if (mFailed || failed || (kept + length > 0 && !result.Reserve(kept + length))) {
        result.MarkFailed();
        return result;
    }
    result.Append(ToChars(), kept);
    result.Append(text, length);
    return result;
}

KString KString::operator+(int number) const noexcept {
    // The longest value, -2147483648, takes 11 units and the terminator.
    wchar_t digits[16];
    std::swprintf(digits, 16, L"%d", number);
    return *this + digits;
}

// Although const, the first call after Buffer writes the cached length.
std::uint64_t KString::GetLen() const noexcept {
    if (mLengthStale) {
        mLength = LengthOf(mUnits);
        mLengthStale = false;
    }
    return mLength;
}

KString KString::Left(std::uint64_t n) const noexcept {
    KString result;
    std::uint64_t length = GetLen();
    if (!result.Assign(ToChars(), n < length ? n : length) || mFailed)
        result.MarkFailed();
    return result;
}

// The caller may write through the pointer as far as the room reserved before. The next GetLen
// counts up to the first zero and trusts that count afterwards, so call Buffer again before
// writing more. Without units the pointer leads to mEmpty, which has room for the terminator
// alone.
wchar_t* KString::Buffer() noexcept {
    mLengthStale = true;
    return mUnits ? mUnits : &mEmpty;
}

bool KString::Reserve(std::uint64_t length) noexcept {
    if (length + 1 <= mCapacity)
        return true;
    // Doubling keeps repeated appends from copying each time: with capacity 8, length 9 needs 10
    // units and gets 16, while length 20 gets exactly 21.
    std::uint64_t capacity = mCapacity * 2 > length + 1 ? mCapacity * 2 : length + 1;
    auto* units = static_cast<wchar_t*>(HeapOperators::operator new[](capacity * sizeof(wchar_t)));
    if (!units)
        return false;
    // Counted while mUnits is still the old block, since a stale length is read from there.
    std::uint64_t kept = GetLen();
    if (mUnits)
        std::wmemcpy(units, mUnits, static_cast<std::size_t>(kept));
    units[kept] = 0;
    HeapOperators::operator delete[](mUnits);
    mUnits = units;
    mCapacity = capacity;
    return true;
}

// Replaces the text and takes exactly the room needed, or reuses the block when it is large
// enough. On failure the old text is lost too, as MarkFailed empties the string.
bool KString::Assign(const wchar_t* text, std::uint64_t length) noexcept {
    if (length == 0) {
        // An empty string holds no memory, so emptying one gives its units back.
        HeapOperators::operator delete[](mUnits);
        mUnits = nullptr;
        mCapacity = 0;
        mLength = 0;
        mLengthStale = false;
        return true;
    }
    if (length + 1 > mCapacity) {
        // The text may lie in our own units: fill the new room before freeing the old.
        auto* units =
            static_cast<wchar_t*>(HeapOperators::operator new[]((length + 1) * sizeof(wchar_t)));
        if (!units) {
            MarkFailed();
            return false;
        }
        std::wmemcpy(units, text, static_cast<std::size_t>(length));
        HeapOperators::operator delete[](mUnits);
        mUnits = units;
        mCapacity = length + 1;
    } else {
        // The text may be a part of our own units and overlap the target, which wmemcpy does not
        // allow.
        std::wmemmove(mUnits, text, static_cast<std::size_t>(length));
    }
    mUnits[length] = 0;
    mLength = length;
    mLengthStale = false;
    return true;
}

bool KString::Append(const wchar_t* text, std::uint64_t length) noexcept {
    if (mFailed)
        return false; // a failed string stays empty until it is assigned anew
    if (length == 0)
        return true;
    std::uint64_t kept = GetLen();
    // The text may be our own: note where it lies before the units move.
    bool own = mUnits && text >= mUnits && text < mUnits + mCapacity;
    // For a string appended to itself the offset is 0; Reserve may free the block that text points
    // into, so the pointer is rebuilt from the new one.
    std::uint64_t offset = own ? static_cast<std::uint64_t>(text - mUnits) : 0;
    if (!Reserve(kept + length)) {
        MarkFailed();
        return false;
    }
    if (own)
        text = mUnits + offset;
    std::wmemmove(mUnits + kept, text, static_cast<std::size_t>(length));
    mUnits[kept + length] = 0;
    mLength = kept + length;
    return true;
}

// Keeps the block for a later assignment to reuse; only its first unit is cleared.
void KString::MarkFailed() noexcept {
    if (mUnits)
        mUnits[0] = 0;
    mLength = 0;
    mLengthStale = false;
    mFailed = true;
}

} // namespace ZYL::Objects
