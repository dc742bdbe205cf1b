#include "LiveHandlers.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace ZYL::Devices {
namespace {

// The first handlers take places that need no memory, so the usual process (one handler,
// a few copies) never depends on an allocation; more handlers take a growing block of the C
// runtime's. A handler that finds no place when memory runs out is not entered: the factory
// then holds no handler that Sys::FileHandler would give.
constexpr std::size_t kFixedPlaces = 32;

struct Place {
    IFileHandler* handler;
};

struct Registry {
    std::atomic_flag busy = ATOMIC_FLAG_INIT;
    Place fixed[kFixedPlaces] = {};
    Place* grown = nullptr; // once the fixed places are not enough
    std::size_t count = 0;
    std::size_t capacity = kFixedPlaces;

    Place* Places() noexcept { return grown ? grown : fixed; }
};

// Constant-initialised: handlers that static constructors build find it ready, and it has
// no destructor to run before theirs at exit.
Registry gRegistry;

// Held for a few instructions at a time, so a spin is all that waiting needs.
class Hold {
public:
    Hold() noexcept {
        while (gRegistry.busy.test_and_set(std::memory_order_acquire)) {
        }
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold() { gRegistry.busy.clear(std::memory_order_release); }
};

bool Grow() noexcept {
    std::size_t capacity = gRegistry.capacity * 2;
    auto* places = static_cast<Place*>(std::malloc(capacity * sizeof(Place)));
    if (!places)
        return false;
    std::memcpy(places, gRegistry.Places(), gRegistry.count * sizeof(Place));
    std::free(gRegistry.grown);
    gRegistry.grown = places;
    gRegistry.capacity = capacity;
    return true;
}

} // namespace

void LiveHandlers::Enter(IFileHandler* handler) noexcept {
    Hold hold;
    if (gRegistry.count == gRegistry.capacity && !Grow())
        return;
    gRegistry.Places()[gRegistry.count++] = Place{handler};
}

void LiveHandlers::Leave(IFileHandler* handler) noexcept {
    Hold hold;
    // From the newest: handlers mostly go in the reverse order of their making.
    Place* places = gRegistry.Places();
    for (std::size_t at = gRegistry.count; at-- > 0;) {
        if (places[at].handler == handler) {
            places[at] = places[--gRegistry.count];
            return;
        }
    }
}

IFileHandler* LiveHandlers::Find(const ZYL::Objects::IClone* view) noexcept {
    if (!view)
        return nullptr;
    Hold hold;
    Place* places = gRegistry.Places();
    for (std::size_t at = gRegistry.count; at-- > 0;) {
        IFileHandler* handler = places[at].handler;
        if (static_cast<const ZYL::Objects::IClone*>(handler) == view)
            return handler;
    }
    return nullptr;
}

} // namespace ZYL::Devices
