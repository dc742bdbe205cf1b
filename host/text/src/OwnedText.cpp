#include "zyl/text/OwnedText.h"

#include <cstring>
#include <utility>

#include "zyl/objects/HeapOperators.h"

namespace ZYL::Text {
namespace {

using ZYL::Objects::HeapOperators;

// Copies length units and a terminating zero into a new block on the host heap; null when
// it has no room.
template <typename Unit> Unit* NewUnits(const Unit* text, std::size_t length) noexcept {
    auto* units = static_cast<Unit*>(HeapOperators::operator new[]((length + 1) * sizeof(Unit)));
    if (!units)
        return nullptr;
    if (length)
        std::memcpy(units, text, length * sizeof(Unit));
    units[length] = 0;
    return units;
}

} // namespace

SystemText::SystemText(SystemText&& other) noexcept
    : mUnits(std::exchange(other.mUnits, nullptr)), mLength(std::exchange(other.mLength, 0)) {}

SystemText& SystemText::operator=(SystemText&& other) noexcept {
    if (this != &other) {
        HeapOperators::operator delete[](mUnits);
        mUnits = std::exchange(other.mUnits, nullptr);
        mLength = std::exchange(other.mLength, 0);
    }
    return *this;
}

SystemText::~SystemText() {
    HeapOperators::operator delete[](mUnits);
}

bool SystemText::Assign(const SystemChar* text, std::size_t length) noexcept {
    SystemChar* units = NewUnits(text, length);
    if (!units)
        return false;
    HeapOperators::operator delete[](mUnits);
    mUnits = units;
    mLength = length;
    return true;
}

Utf8Text::Utf8Text(Utf8Text&& other) noexcept
    : mBytes(std::exchange(other.mBytes, nullptr)), mLength(std::exchange(other.mLength, 0)) {}

Utf8Text& Utf8Text::operator=(Utf8Text&& other) noexcept {
    if (this != &other) {
        HeapOperators::operator delete[](mBytes);
        mBytes = std::exchange(other.mBytes, nullptr);
        mLength = std::exchange(other.mLength, 0);
    }
    return *this;
}

Utf8Text::~Utf8Text() {
    HeapOperators::operator delete[](mBytes);
}

bool Utf8Text::Assign(const char* text, std::size_t length) noexcept {
    char* bytes = NewUnits(text, length);
    if (!bytes)
        return false;
    HeapOperators::operator delete[](mBytes);
    mBytes = bytes;
    mLength = length;
    return true;
}

} // namespace ZYL::Text
