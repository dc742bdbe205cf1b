#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zyl/platform/FileSystem.h"
#include "zyl/platform/Text.h"

namespace zyl::platform {
namespace {

// The directory's text with a final "/", as a temp root ends.
bool AssignDirectory(const char* directory, WideText& out) {
    std::size_t length = std::strlen(directory);
    if (length > 0 && directory[length - 1] == '/')
        return FromSystemBytes(directory, length, out);
    Utf8Text withSeparator;
    char* bytes = withSeparator.Resize(length + 1);
    if (!bytes)
        return false;
    // Not ended by a zero: FromSystemBytes takes the length.
    std::memcpy(bytes, directory, length); // NOLINT(bugprone-not-null-terminated-result)
    bytes[length] = '/';
    return FromSystemBytes(bytes, length + 1, out);
}

// The user's own directory under the shared /tmp. It is made private, and it is trusted
// only when it is a real directory that this user owns: in a shared /tmp another user may
// have planted a link or a directory of theirs under the name first.
bool PrivateTempDirectory(WideText& out) {
    char directory[64];
    std::snprintf(directory, sizeof directory, "/tmp/zyl-%lu/",
                  static_cast<unsigned long>(getuid()));
    if (mkdir(directory, 0700) != 0 && errno != EEXIST)
        return false;
    struct stat entry;
    std::size_t length = std::strlen(directory);
    directory[length - 1] = 0; // lstat the name itself: a final "/" would follow a link
    if (lstat(directory, &entry) != 0 || !S_ISDIR(entry.st_mode) || entry.st_uid != getuid())
        return false;
    directory[length - 1] = '/';
    return FromSystemBytes(directory, length, out);
}

} // namespace

bool TempRoot(WideText& out) noexcept {
    // The user's own choice is trusted as it stands, as every program that reads it does.
    const char* fromEnvironment = std::getenv("TMPDIR");
    struct stat entry;
    if (fromEnvironment && *fromEnvironment && stat(fromEnvironment, &entry) == 0 &&
        S_ISDIR(entry.st_mode))
        return AssignDirectory(fromEnvironment, out);
    return PrivateTempDirectory(out);
}

} // namespace zyl::platform
