#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ZYLFileHandler.h"

namespace zyltest {

// A handler that deletes only inside one directory. DeleteDirectory's walk reaches every
// entry through this handler's own DeleteDirectory and DelFile, so the walk cannot leave
// the directory either: a path outside it, or one whose place cannot be worked out, is
// refused before the module sees it, and noted.
class ConfinedHandler : public ZYL::Devices::ZYLFileHandler {
public:
    explicit ConfinedHandler(std::filesystem::path confinement);

    bool DeleteDirectory(const ZYL::Objects::KString& path) override;
    bool DelFile(const ZYL::Objects::KString& path) override;

    // True when the path, read against the current directory as the platform reads it,
    // lies in the confinement or is the confinement itself.
    bool Inside(const std::wstring& path) const;

    // The paths refused so far, in UTF-8.
    std::vector<std::string> refused;

private:
    std::filesystem::path mConfinement; // absolute and normal
};

} // namespace zyltest
