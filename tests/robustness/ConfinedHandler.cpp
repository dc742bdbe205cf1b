#include "robustness/ConfinedHandler.h"

#include <cwctype>

#include "robustness/RobustnessSupport.h"
#include "support/Scratch.h"

namespace zyltest {
namespace fs = std::filesystem;

namespace {

// The path's absolute, normal form as text with "/" between its steps; empty when it
// cannot be had.
std::wstring Resolved(const fs::path& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error || absolute.empty())
        return std::wstring();
    std::wstring text = Wide(absolute.lexically_normal());
    while (text.size() > 1 && text.back() == L'/')
        text.pop_back();
#ifdef _WIN32
    // Names differ in letter case alone on Windows only.
    for (wchar_t& unit : text)
        unit = static_cast<wchar_t>(std::towupper(unit));
#endif
    return text;
}

} // namespace

ConfinedHandler::ConfinedHandler(fs::path confinement) : mConfinement(std::move(confinement)) {}

bool ConfinedHandler::Inside(const std::wstring& path) const {
    std::wstring root = Resolved(mConfinement);
    std::wstring target = Resolved(PlatformPath(path));
    // A confinement that is not a deep absolute path confines nothing worth the name.
    if (root.size() < 8 || target.empty())
        return false;
    return target.compare(0, root.size(), root) == 0 &&
           (target.size() == root.size() || target[root.size()] == L'/');
}

bool ConfinedHandler::DeleteDirectory(const ZYL::Objects::KString& path) {
    // An empty path names nothing, and the module deletes nothing for it.
    if (!path.IsEmpty() && !Inside(path.ToChars())) {
        refused.push_back(Show(path));
        return false;
    }
    return ZYLFileHandler::DeleteDirectory(path);
}

bool ConfinedHandler::DelFile(const ZYL::Objects::KString& path) {
    if (!path.IsEmpty() && !Inside(path.ToChars())) {
        refused.push_back(Show(path));
        return false;
    }
    return ZYLFileHandler::DelFile(path);
}

} // namespace zyltest
