#include "ExactClass.h"

#include <atomic>
#include <cstring>

namespace ZYL::Devices {
namespace {

// The table of ZYLFileHandler's IDelete view, as the constructors see it. Every constructor
// stores the same value.
std::atomic<const void*> gExactTable{nullptr};

// The table pointer that opens the IDelete view: IDelete is polymorphic and has no
// polymorphic base, so in either ABI (Itanium's, Microsoft's) its table pointer comes first.
const void* TableOf(const ZYLFileHandler& handler) noexcept {
    const ZYL::Objects::IDelete& view = handler;
    const void* table = nullptr;
    std::memcpy(&table, static_cast<const void*>(&view), sizeof table);
    return table;
}

} // namespace

void NoteExactClassTable(const ZYLFileHandler& handler) noexcept {
    gExactTable.store(TableOf(handler), std::memory_order_relaxed);
}

bool IsExactlyZYLFileHandler(const ZYLFileHandler& handler) noexcept {
    return TableOf(handler) == gExactTable.load(std::memory_order_relaxed);
}

} // namespace ZYL::Devices
