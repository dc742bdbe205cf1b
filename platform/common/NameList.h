#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "common/GrowingArray.h"

namespace zyl::platform {

// The names of a directory's subdirectories, noted while it is listed and entered after:
// each followed by a zero unit in one block on the C runtime's heap, taken in the order
// noted. Plain data, so that an array of walk frames holding lists may move by a copy of
// its bytes when it grows, which a GrowingArray (it frees its items itself) may not;
// Release frees the block.
template <typename Unit> struct NameList {
    Unit* units = nullptr;
    std::size_t used = 0;
    std::size_t room = 0;
    std::size_t next = 0; // where the next name to take starts

    // False when memory runs out; the list stays as it was.
    bool Add(const Unit* name) {
        std::size_t length = LengthOf(name) + 1;
        if (!GrowBlock(units, room, used + length, 256))
            return false;
        std::memcpy(units + used, name, length * sizeof(Unit));
        used += length;
        return true;
    }
    // The next name, or null when all were taken. Stays valid until Release, as long as
    // nothing is added once taking has started.
    const Unit* Take() {
        if (next >= used)
            return nullptr;
        const Unit* name = units + next;
        next += LengthOf(name) + 1;
        return name;
    }
    // Whether two names or more were not taken yet.
    bool TwoOrMoreLeft() const {
        if (next >= used)
            return false;
        return next + LengthOf(units + next) + 1 < used;
    }
    void Release() {
        std::free(units);
        *this = NameList{};
    }

private:
    static std::size_t LengthOf(const Unit* name) {
        std::size_t length = 0;
        while (name[length])
            ++length;
        return length;
    }
};

} // namespace zyl::platform
