#pragma once

#include <cstddef>
#include <cstdlib>

namespace ZYL::Objects {

// Pairs of a key pointer and a value pointer, at most one pair per key: the class factory's
// entries, which are few. Unordered; memory comes from the C runtime, and a failed growth
// leaves the map as it was.
template <typename Key, typename Value> class PointerMap {
public:
    PointerMap() noexcept = default;
    PointerMap(const PointerMap&) = delete;
    PointerMap& operator=(const PointerMap&) = delete;

    // The value of the key; null when the key has no pair.
    Value* Find(const Key* key) const noexcept {
        std::size_t at = IndexOf(key);
        return at < mCount ? mPairs[at].value : nullptr;
    }
    bool Contains(const Key* key) const noexcept { return IndexOf(key) < mCount; }
    // False when the key has a pair already or memory runs out.
    bool Add(const Key* key, Value* value) noexcept {
        if (Contains(key))
            return false;
        if (mCount == mCapacity) {
            std::size_t capacity = mCapacity ? mCapacity * 2 : 8;
            auto* pairs = static_cast<Pair*>(std::realloc(mPairs, capacity * sizeof(Pair)));
            if (!pairs)
                return false;
            mPairs = pairs;
            mCapacity = capacity;
        }
        mPairs[mCount++] = Pair{key, value};
        return true;
    }
    // Takes the key's pair out; false when there is none.
    bool Remove(const Key* key) noexcept {
        std::size_t at = IndexOf(key);
        if (at >= mCount)
            return false;
        mPairs[at] = mPairs[--mCount];
        return true;
    }

private:
    struct Pair {
        const Key* key;
        Value* value;
    };
    std::size_t IndexOf(const Key* key) const noexcept {
        std::size_t at = 0;
        while (at < mCount && mPairs[at].key != key)
            ++at;
        return at;
    }

    Pair* mPairs = nullptr;
    std::size_t mCount = 0;
    std::size_t mCapacity = 0;
};

} // namespace ZYL::Objects
