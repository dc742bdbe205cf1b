#pragma once

// An array on the C runtime's heap (see RuntimeHeap.h for why not operator new) that grows
// geometrically, for items that may move by a plain copy of their bytes: realloc moves them
// when the array grows. A growth that finds no memory is a result (false) that leaves the
// array as it was.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "common/RuntimeHeap.h"

namespace zyl::platform {

// Grows the block of items, room items large, to at least needed items: the room doubles,
// from first when there is none yet, until needed fits. False when memory runs out or the
// size does not fit in a size_t; items and room are then as they were. For a holder that
// must stay plain data itself (so that an array of such holders may move); others use
// GrowingArray.
template <typename T>
bool GrowBlock(T*& items, std::size_t& room, std::size_t needed, std::size_t first) noexcept {
    static_assert(std::is_trivially_copyable_v<T>,
                  "items of a block that realloc moves must be copyable as bytes");
    constexpr std::size_t kMost = static_cast<std::size_t>(-1) / sizeof(T);
    if (needed <= room)
        return true;
    if (needed > kMost)
        return false;
    std::size_t grown = room ? room : (first ? first : 1);
    while (grown < needed)
        grown = grown > kMost / 2 ? kMost : grown * 2;
    void* larger = std::realloc(static_cast<void*>(items), grown * sizeof(T));
    if (!larger)
        return false;
    items = static_cast<T*>(larger);
    room = grown;
    return true;
}

// Owns its items and frees them when it goes. kFirstRoom is how many items the first growth
// makes room for: the size that most uses need, so that they grow once.
template <typename T, std::size_t kFirstRoom = 16> class GrowingArray {
    static_assert(std::is_trivially_copyable_v<T>,
                  "items of an array that realloc moves must be copyable as bytes");

public:
    GrowingArray() noexcept = default;
    GrowingArray(const GrowingArray&) = delete;
    GrowingArray& operator=(const GrowingArray&) = delete;
    ~GrowingArray() { std::free(mItems); }

    T* Data() noexcept { return mItems; }
    const T* Data() const noexcept { return mItems; }
    std::size_t Size() const noexcept { return mSize; }
    std::size_t Room() const noexcept { return mRoom; }
    bool IsEmpty() const noexcept { return mSize == 0; }
    T& operator[](std::size_t index) noexcept { return mItems[index]; }
    const T& operator[](std::size_t index) const noexcept { return mItems[index]; }
    T& Back() noexcept { return mItems[mSize - 1]; }

    // Makes room for at least count items in all, so that appends up to it cannot fail.
    // False when memory runs out; the array is then as it was.
    bool Reserve(std::size_t count) noexcept { return GrowBlock(mItems, mRoom, count, kFirstRoom); }
    // Adds one item at the end. False when memory runs out; the array is then as it was.
    bool Append(const T& item) noexcept {
        if (mSize == mRoom && !Reserve(mSize + 1))
            return false;
        mItems[mSize++] = item;
        return true;
    }
    // Adds count items at the end, copied from items. False when memory runs out; the array
    // is then as it was.
    bool Append(const T* items, std::size_t count) noexcept {
        if (count > static_cast<std::size_t>(-1) - mSize || !Reserve(mSize + count))
            return false;
        if (count)
            std::memcpy(static_cast<void*>(mItems + mSize), items, count * sizeof(T));
        mSize += count;
        return true;
    }
    // Sets the size to count: items past it are dropped, new ones are zero. False when memory
    // runs out; the array is then as it was.
    bool Resize(std::size_t count) noexcept {
        if (!Reserve(count))
            return false;
        if (count > mSize)
            std::memset(static_cast<void*>(mItems + mSize), 0, (count - mSize) * sizeof(T));
        mSize = count;
        return true;
    }
    // Drops the last item; the room stays.
    void RemoveLast() noexcept { --mSize; }
    // Drops every item; the room stays for what is added next.
    void Clear() noexcept { mSize = 0; }
    // Drops every item and frees the room.
    void Release() noexcept {
        std::free(mItems);
        mItems = nullptr;
        mSize = mRoom = 0;
    }

private:
    T* mItems = nullptr;
    std::size_t mSize = 0;
    std::size_t mRoom = 0;
};

} // namespace zyl::platform
