/*
 * Text helpers for the search tests: failure output for a recorded try, expected paths in the
 * platform's separator, and search results turned into plain strings.
 */
#include "filehandler/FindFileSupport.h"

#include <ostream>

namespace zyltest {

std::ostream& operator<<(std::ostream& out, const Try& tried) {
    return out << "{stage " << static_cast<int>(tried.stage) << ", " << Show(tried.candidate)
               << ", " << (tried.exists ? "found" : "missing") << "}";
}

std::wstring NativePath(std::wstring path) {
#if defined(_WIN32)
    for (wchar_t& unit : path)
        if (unit == L'/')
            unit = L'\\';
#endif
    return path;
}

std::wstring TakeResult(ZYL::Objects::KString* result) {
    if (!result)
        return L"(null)";
    // The text is copied out before the object that supplied it is deleted.
    std::wstring text = result->ToChars();
    delete result;
    return text;
}

} // namespace zyltest
