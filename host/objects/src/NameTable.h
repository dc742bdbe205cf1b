#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cwchar>

namespace ZYL::Objects {

// A set of texts, each held once in a copy of its own, with one value per text: the intern
// table's store. Open addressing with linear probing over a power-of-two array, kept at most
// half full; entries are never removed. Memory comes from the C runtime; a failed
// allocation gives null and leaves the table as it was.
template <typename Value> class NameTable {
public:
    struct Entry {
        wchar_t* text; // null: a free slot
        Value value;
    };

    NameTable() noexcept = default;
    NameTable(const NameTable&) = delete;
    NameTable& operator=(const NameTable&) = delete;

    // The entry of the text, added with a value-initialised value when there is none;
    // null when memory runs out.
    Entry* FindOrAdd(const wchar_t* text) noexcept {
        std::uint64_t hash = Hash(text);
        if (Entry* found = Probe(mSlots, mCapacity, text, hash); found && found->text)
            return found;
        if ((mCount + 1) * 2 > mCapacity && !Grow())
            return nullptr;
        Entry* slot = Probe(mSlots, mCapacity, text, hash);
        std::size_t length = std::wcslen(text);
        auto* copy = static_cast<wchar_t*>(std::malloc((length + 1) * sizeof(wchar_t)));
        if (!copy)
            return nullptr;
        std::wmemcpy(copy, text, length + 1);
        slot->text = copy;
        slot->value = Value();
        ++mCount;
        return slot;
    }

private:
    static std::uint64_t Hash(const wchar_t* text) noexcept {
        std::uint64_t hash = 14695981039346656037ull; // FNV-1a over the units
        for (; *text; ++text)
            hash = (hash ^ static_cast<std::uint64_t>(*text)) * 1099511628211ull;
        return hash;
    }
    // The slot that holds the text or the free slot where it would go; null for no slots.
    static Entry* Probe(Entry* slots, std::size_t capacity, const wchar_t* text,
                        std::uint64_t hash) noexcept {
        if (!capacity)
            return nullptr;
        for (std::size_t i = hash & (capacity - 1);; i = (i + 1) & (capacity - 1))
            if (!slots[i].text || std::wcscmp(slots[i].text, text) == 0)
                return &slots[i];
    }
    bool Grow() noexcept {
        std::size_t capacity = mCapacity ? mCapacity * 2 : 64;
        auto* slots = static_cast<Entry*>(std::calloc(capacity, sizeof(Entry)));
        if (!slots)
            return false;
        for (std::size_t i = 0; i < mCapacity; ++i)
            if (mSlots[i].text)
                *Probe(slots, capacity, mSlots[i].text, Hash(mSlots[i].text)) = mSlots[i];
        std::free(mSlots);
        mSlots = slots;
        mCapacity = capacity;
        return true;
    }

    Entry* mSlots = nullptr;
    std::size_t mCapacity = 0;
    std::size_t mCount = 0;
};

} // namespace ZYL::Objects
