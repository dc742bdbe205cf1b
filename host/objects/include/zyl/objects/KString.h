#pragma once

#include <cstdint>
#include <type_traits>

#include "zyl/objects/Export.h"
#include "zyl/objects/HeapOperators.h"

namespace ZYL::Objects {

// The host's null-terminated wide string. Its units are wchar_t: UTF-16 on Windows, UTF-32
// on Linux. The units live on the host heap.
//
// A KString* that an operation hands out is the caller's: `delete` returns it to the host
// heap through the class's own operator delete, whichever library deletes it.
//
// No operation throws. When the heap cannot supply room for a result, the string is left
// empty and marked failed (Failed()); a failed string passes the mark on to whatever is
// built from it, so a caller can test once at the end of a chain of operations.
class ZYL_OBJECTS_API KString : public HeapOperators {
public:
    KString() noexcept = default;
    KString(const wchar_t* text) noexcept; // null gives an empty string
    KString(const KString& other) noexcept;
    ~KString();

    KString& operator=(const KString& other) noexcept;
    // The text may point into this string's own units (a tail of Buffer(), say).
    KString& operator=(const wchar_t* text) noexcept;
    KString& operator+=(const KString& other) noexcept;
    KString& operator+=(const wchar_t* text) noexcept;
    // Exchanges the two strings' contents without allocating: a caller that must keep its
    // old text when a copy fails makes the copy first and swaps it in.
    void Swap(KString& other) noexcept;

    bool operator==(const KString& other) const noexcept;
    bool operator!=(const KString& other) const noexcept { return !(*this == other); }
    bool operator==(const wchar_t* text) const noexcept;
    bool operator!=(const wchar_t* text) const noexcept { return !(*this == text); }

    // New strings, the two parts joined with nothing between them.
    KString operator+(const KString& other) const noexcept;
    KString operator+(const wchar_t* text) const noexcept;
    // The number written in decimal, a minus sign first when it is negative.
    KString operator+(int number) const noexcept;

    // The units before the terminating zero.
    std::uint64_t GetLen() const noexcept;
    bool IsEmpty() const noexcept { return GetLen() == 0; }
    // The first n units (all of them when n is larger than the length).
    KString Left(std::uint64_t n) const noexcept;

    // Indexes below GetLen() name a unit; GetLen() names the terminating zero.
    template <typename Index, typename = std::enable_if_t<std::is_integral_v<Index>>>
    wchar_t operator[](Index index) const noexcept {
        return ToChars()[index];
    }

    // The text; valid until the string next changes. Never null.
    const wchar_t* ToChars() const noexcept { return mUnits ? mUnits : &mEmpty; }
    operator const wchar_t*() const noexcept { return ToChars(); }
    // The string's own units, to be written in place. A zero unit written into them ends
    // the string there. Never null.
    wchar_t* Buffer() noexcept;

    // True once an allocation for this string's content failed.
    bool Failed() const noexcept { return mFailed; }

private:
    bool Assign(const wchar_t* text, std::uint64_t length) noexcept;
    bool Append(const wchar_t* text, std::uint64_t length) noexcept;
    bool Reserve(std::uint64_t length) noexcept;
    void MarkFailed() noexcept;
    KString Joined(const wchar_t* text, std::uint64_t length, bool failed) const noexcept;

    wchar_t* mUnits = nullptr;
    mutable std::uint64_t mLength = 0;
    std::uint64_t mCapacity = 0;       // units that mUnits holds, the terminating zero included
    mutable bool mLengthStale = false; // Buffer() was handed out; count the units again
    bool mFailed = false;
    wchar_t mEmpty = 0; // the text of an empty string, writable so Buffer() never is null
};

} // namespace ZYL::Objects
