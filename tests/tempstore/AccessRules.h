#pragma once

// Access rules that the shared-root tests plant and read, set through the system as another
// user or a careless host would set them. Each planting gives an empty text when it holds,
// otherwise why this system could not make it, so that a case can be skipped with the
// reason.
#include <filesystem>
#include <string>

namespace zyltest {

// Lets everyone add, delete and rename entries in the existing directory and change its
// rules (Windows: an entry for Everyone with full control; POSIX: mode 0777).
std::string OpenToEveryone(const std::filesystem::path& directory);

// Makes link a link to the existing directory target (Windows: a junction; POSIX: a symbolic
// link).
std::string MakeDirectoryLink(const std::filesystem::path& link,
                              const std::filesystem::path& target);

// Whom the directory's rules let reach it besides this user and (Windows) the local system
// and the Administrators group, as a text; empty when no one.
std::string OthersWhoMayReach(const std::filesystem::path& directory);

} // namespace zyltest
