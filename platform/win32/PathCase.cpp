#include "zyl/platform/PathCase.h"

#include <windows.h>

#include <cstdlib>

namespace zyl::platform {

bool FoldPathCase(WideText& text) noexcept {
    int length = static_cast<int>(text.Length());
    if (length == 0)
        return true;
    // Simple case mapping keeps the length, so the folded text fits the same room.
    auto* folded = static_cast<wchar_t*>(std::malloc(text.Length() * sizeof(wchar_t)));
    if (!folded)
        return false;
    int written = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.Text(), length, folded,
                                length, nullptr, nullptr, 0);
    bool ok = written == length && text.Assign(folded, static_cast<std::size_t>(written));
    std::free(folded);
    return ok;
}

} // namespace zyl::platform
