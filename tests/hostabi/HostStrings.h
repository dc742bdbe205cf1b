#pragma once

// What both host programs do with the strings that the module hands over: only the object
// model's own KString, as a host that links nothing else has it.
#include <cstddef>
#include <cwchar>

#include "ZYLObjects.h"

namespace hostabi {

// A string that an operation handed over, deleted on the host heap when it goes.
struct Owned {
    ZYL::Objects::KString* text;
    explicit Owned(ZYL::Objects::KString* owned) : text(owned) {}
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { delete text; }
};

inline bool EndsWith(const ZYL::Objects::KString& text, const wchar_t* tail) {
    std::size_t length = std::wcslen(tail);
    return text.GetLen() >= length &&
           std::wcscmp(text.ToChars() + (text.GetLen() - length), tail) == 0;
}

} // namespace hostabi
