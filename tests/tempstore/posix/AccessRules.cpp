/*
 * Opens a directory to everyone, links one, and reports access beyond its owner through POSIX mode
 * bits. An empty text means success, or nobody else.
 */
#include "tempstore/AccessRules.h"

#include <sys/stat.h>

#include <system_error>

namespace zyltest {
namespace fs = std::filesystem;

std::string OpenToEveryone(const fs::path& directory) {
    std::error_code error;
    fs::permissions(directory, fs::perms::all, fs::perm_options::replace, error);
    return error ? error.message() : "";
}

std::string MakeDirectoryLink(const fs::path& link, const fs::path& target) {
    std::error_code error;
    fs::create_directory_symlink(target, link, error);
    return error ? error.message() : "";
}

std::string OthersWhoMayReach(const fs::path& directory) {
    struct stat entry;
    if (stat(directory.c_str(), &entry) != 0)
        return "cannot be examined";
    unsigned others = entry.st_mode & (S_IRWXG | S_IRWXO);
    // Mode 0750 leaves 050, so it is reported; to_string prints it in decimal, 488.
    return others ? "group or others, mode " + std::to_string(entry.st_mode & 07777) : "";
}

} // namespace zyltest
