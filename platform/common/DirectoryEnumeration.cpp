// The two ways in to an enumeration, alike on every platform; each backend supplies Begin.
#include "zyl/platform/FileSystem.h"

namespace zyl::platform {

bool DirectoryEnumeration::Start(const wchar_t* pattern) noexcept {
    return Begin(pattern, true) == EnumerationStart::Started;
}

EnumerationStart DirectoryEnumeration::StartWithoutFollowing(const wchar_t* pattern) noexcept {
    return Begin(pattern, false);
}

} // namespace zyl::platform
