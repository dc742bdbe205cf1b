/*
 * Keeps wide text in one zero-terminated heap block, which each successful assignment replaces
 * whole.
 */
#include "zyl/platform/WideText.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace zyl::platform {

WideText::~WideText() {
    std::free(mText);
}

bool WideText::Assign(const wchar_t* text, std::size_t length) noexcept {
    auto* units = static_cast<wchar_t*>(std::malloc((length + 1) * sizeof(wchar_t)));
    if (!units)
        return false;
    if (length)
        std::memcpy(units, text, length * sizeof(wchar_t));
    units[length] = 0;
    // The old block goes only after the copy, so text may point into it and a failed allocation
    // changes nothing.
    std::free(mText);
    mText = units;
    mLength = length;
    return true;
}

bool WideText::Assign(const wchar_t* text) noexcept {
    return Assign(text ? text : L"", text ? std::wcslen(text) : 0);
}

} // namespace zyl::platform
