#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>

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

// The root, the name and, when given, a final "/".
bool Join(const WideText& root, const WideText& name, bool separator, WideText& out) {
    std::size_t length = root.Length() + name.Length() + (separator ? 1 : 0);
    auto* units = static_cast<wchar_t*>(std::malloc((length + 1) * sizeof(wchar_t)));
    if (!units)
        return false;
    std::wmemcpy(units, root.Text(), root.Length());
    std::wmemcpy(units + root.Length(), name.Text(), name.Length());
    if (separator)
        units[length - 1] = L'/';
    bool ok = out.Assign(units, length);
    std::free(units);
    return ok;
}

} // namespace

bool TempRoot(WideText& out, WideText& refused, RootProblem& problem) noexcept {
    problem = RootProblem::None;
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
    // /tmp, another user could plant or sweep what lies there, and the user's own
    // directory in it serves instead, so the default and TMPDIR=/tmp meet in one place.
    if (chosen && !opened.IsOpenToOthers())
        return out.Assign(root.Text(), root.Length());
    WideText name;
    WideText path;
    if (!PrivateRootName(name) || !Join(root, name, true, path))
        return false;
    StorageDirectory own;
    problem = own.OpenRoot(opened, name.Text(), true);
    if (problem != RootProblem::None) {
        if (!Join(root, name, false, refused))
            problem = RootProblem::None; // nothing to name: a plain failure
        return false;
    }
    return out.Assign(path.Text(), path.Length());
}

bool TempRoot(WideText& out) noexcept {
    WideText refused;
    RootProblem problem;
    return TempRoot(out, refused, problem);
}

} // namespace zyl::platform
