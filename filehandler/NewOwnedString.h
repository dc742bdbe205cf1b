#pragma once

// The string that an operation hands its caller by pointer: new on the host heap, the
// caller's to delete.
#include "ZYLObjects.h"

namespace ZYL::Devices {

// A new string on the host heap holding text (a KString or a wide text; null reads as
// empty); null when the string or its units cannot be allocated, so that a caller never
// receives a string that lost its text.
template <typename Text> ZYL::Objects::KString* NewOwnedString(const Text& text) noexcept {
    auto* owned = new ZYL::Objects::KString(text);
    if (owned && owned->Failed()) {
        delete owned;
        return nullptr;
    }
    return owned;
}

} // namespace ZYL::Devices
