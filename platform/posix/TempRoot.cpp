#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "zyl/platform/FileSystem.h"
#include "zyl/platform/TempStorage.h"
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

} // namespace

bool TempRoot(WideText& out, PrivateRootChoice& choice) noexcept {
    choice.refusedProblem = RootProblem::None;
    // $TMPDIR when it names a directory; the shared /tmp otherwise, never used directly.
    const char* fromEnvironment = std::getenv("TMPDIR");
    struct stat entry;
    bool chosen = fromEnvironment && *fromEnvironment && stat(fromEnvironment, &entry) == 0 &&
                  S_ISDIR(entry.st_mode);
    WideText root;
    StorageDirectory opened;
    if (!AssignDirectory(chosen ? fromEnvironment : "/tmp", root) ||
        !opened.OpenTempRoot(root.Text()))
        return false;
    // The user's own choice stands as it is unless others may write to it: then, as in
    // /tmp, another user could plant or sweep what lies there, and the user's private root
    // serves instead, so the default and TMPDIR=/tmp meet in one place.
    if (chosen && !opened.IsOpenToOthers())
        return out.Assign(root.Text(), root.Length());
    StorageDirectory own;
    return OpenPrivateRoot(opened, root.Text(), true, own, choice) &&
           out.Assign(choice.path.Text(), choice.path.Length());
}

bool TempRoot(WideText& out) noexcept {
    PrivateRootChoice choice;
    return TempRoot(out, choice);
}

} // namespace zyl::platform
