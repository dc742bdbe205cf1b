#pragma once

#include <cstring>
#include <new>
#include <type_traits>

#include "zyl/objects/HeapOperators.h"
#include "zyl/objects/KString.h"

namespace ZYL::Objects {

// Whether a list of pointers deletes what its entries point to when they leave the list.
enum class ListLifetime { OwnsPointees, NoLifetime };

// The host's array list. mData and mCount are read directly by callers; everything else
// goes through the member functions. Storage lies on the host heap; a failed growth leaves
// the list as it was and makes Add answer false. Copies copy the elements.
// Elements are moved by their bytes when the list grows or closes a gap, so growing never
// allocates per element and cannot fail half-way; KString and pointers allow that.
template <typename T> class _ArrayList : public HeapOperators {
public:
    T* mData = nullptr;
    int mCount = 0;

    _ArrayList() noexcept = default;
    _ArrayList(const _ArrayList& other) noexcept { CopyFrom(other); }
    _ArrayList& operator=(const _ArrayList& other) noexcept {
        if (this != &other) {
            Clear();
            CopyFrom(other);
        }
        return *this;
    }
    ~_ArrayList() {
        Clear();
        HeapOperators::operator delete(mData);
    }

    // Appends a copy of the value; false when there is no room for it. A string whose copy
    // cannot get its units is no entry: it is not added.
    bool Add(const T& value) noexcept {
        if (mCount == mCapacity && !Grow())
            return false;
        T* added = new (static_cast<void*>(mData + mCount)) T(value);
        if constexpr (std::is_same_v<T, KString>) {
            if (added->Failed()) {
                added->~T();
                return false;
            }
        }
        ++mCount;
        return true;
    }
    // Removes the entry at index; false for an index outside 0 .. mCount - 1.
    bool RemoveAt(int index) noexcept {
        if (index < 0 || index >= mCount)
            return false;
        mData[index].~T();
        std::memmove(static_cast<void*>(mData + index), static_cast<void*>(mData + index + 1),
                     sizeof(T) * (mCount - index - 1));
        --mCount;
        return true;
    }
    bool Contains(const T& value) const noexcept {
        for (int i = 0; i < mCount; ++i)
            if (mData[i] == value)
                return true;
        return false;
    }
    void Clear() noexcept {
        for (int i = 0; i < mCount; ++i)
            mData[i].~T();
        mCount = 0;
    }
    int Count() const noexcept { return mCount; }
    T& operator[](int index) noexcept { return mData[index]; }
    const T& operator[](int index) const noexcept { return mData[index]; }

private:
    bool Grow() noexcept {
        int capacity = mCapacity ? mCapacity * 2 : 8;
        T* data = static_cast<T*>(HeapOperators::Resize(mData, sizeof(T) * capacity));
        if (!data)
            return false;
        mData = data;
        mCapacity = capacity;
        return true;
    }
    void CopyFrom(const _ArrayList& other) noexcept {
        for (int i = 0; i < other.mCount; ++i)
            if (!Add(other.mData[i]))
                return;
    }

    int mCapacity = 0;
};

// Path lists: KString values held by the list.
using ListOfStrings = _ArrayList<KString>;

// A list of KString pointers. By default it deletes an entry's string when the entry is
// removed or the list is cleared or destroyed; with NoLifetime it never does, and whoever
// put the strings in releases them. Contains compares the strings, not the pointers.
class ListOfPStrings : public HeapOperators {
public:
    KString** mData = nullptr;
    int mCount = 0;

    explicit ListOfPStrings(ListLifetime lifetime = ListLifetime::OwnsPointees) noexcept
        : mLifetime(lifetime) {}
    ListOfPStrings(const ListOfPStrings&) = delete; // one owner per pointee
    ListOfPStrings& operator=(const ListOfPStrings&) = delete;
    ~ListOfPStrings() {
        Clear();
        HeapOperators::operator delete(mData);
    }

    bool Add(KString* value) noexcept {
        if (mCount == mCapacity && !Grow())
            return false;
        mData[mCount++] = value;
        return true;
    }
    bool RemoveAt(int index) noexcept {
        if (index < 0 || index >= mCount)
            return false;
        Release(mData[index]);
        for (int i = index; i + 1 < mCount; ++i)
            mData[i] = mData[i + 1];
        --mCount;
        return true;
    }
    bool Contains(const KString& value) const noexcept {
        for (int i = 0; i < mCount; ++i)
            if (mData[i] && *mData[i] == value)
                return true;
        return false;
    }
    void Clear() noexcept {
        for (int i = 0; i < mCount; ++i)
            Release(mData[i]);
        mCount = 0;
    }
    int Count() const noexcept { return mCount; }
    KString* operator[](int index) const noexcept { return mData[index]; }

private:
    void Release(KString* value) noexcept {
        if (mLifetime == ListLifetime::OwnsPointees)
            delete value;
    }
    bool Grow() noexcept {
        int capacity = mCapacity ? mCapacity * 2 : 8;
        // Room for capacity pointers: the list holds pointers, never the strings.
        auto** data = static_cast<KString**>(HeapOperators::Resize(
            mData, sizeof(KString*) * capacity)); // NOLINT(bugprone-sizeof-expression)
        if (!data)
            return false;
        mData = data;
        mCapacity = capacity;
        return true;
    }

    ListLifetime mLifetime;
    int mCapacity = 0;
};

} // namespace ZYL::Objects
