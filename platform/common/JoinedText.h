#pragma once

#include <cstdlib>
#include <cwchar>

#include "zyl/platform/WideText.h"

namespace zyl::platform {

// The texts one after the other, with nothing put between them; false when memory runs out.
inline bool JoinText(const wchar_t* first, const wchar_t* second, const wchar_t* third,
                     WideText& out) noexcept {
    const wchar_t* parts[] = {first, second, third};
    std::size_t lengths[] = {std::wcslen(first), std::wcslen(second), std::wcslen(third)};
    std::size_t total = lengths[0] + lengths[1] + lengths[2];
    auto* units = static_cast<wchar_t*>(std::malloc((total + 1) * sizeof(wchar_t)));
    if (!units)
        return false;
    std::size_t at = 0;
    for (int part = 0; part < 3; ++part) {
        std::wmemcpy(units + at, parts[part], lengths[part]);
        at += lengths[part];
    }
    bool ok = out.Assign(units, total);
    std::free(units);
    return ok;
}

} // namespace zyl::platform
