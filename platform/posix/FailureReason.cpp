#include "zyl/platform/FailureReason.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Handles.h"
#include "SystemPath.h"

namespace zyl::platform {
namespace {

using posix::ScopedDescriptor;
using posix::ScopedDirectoryStream;

bool Reason(int error, Utf8Text& reason) {
    const char* text = std::strerror(error);
    return reason.Assign(text, std::strlen(text));
}

// The directory that holds the entry: the text before its last name, "." for a bare name,
// "/" for a name in the root. Trailing separators belong to the name.
bool ParentOf(const char* path, Utf8Text& parent) {
    std::size_t end = std::strlen(path);
    while (end > 1 && path[end - 1] == '/')
        --end;
    while (end > 0 && path[end - 1] != '/')
        --end;
    if (end == 0)
        return parent.Assign(".", 1);
    while (end > 1 && path[end - 1] == '/')
        --end;
    return parent.Assign(path, end);
}

// Why the directory that holds the entry lets no entry be added or taken away; 0 when it
// does, as far as a check can tell. The sticky bit lets only an entry's owner (or the
// directory's) take it away.
int ParentRefuses(const char* path, const struct stat* entry) {
    Utf8Text parent;
    if (!ParentOf(path, parent))
        return ENOMEM;
    struct stat status;
    if (stat(parent.Text(), &status) != 0)
        return errno;
    if (!S_ISDIR(status.st_mode))
        return ENOTDIR;
    if (faccessat(AT_FDCWD, parent.Text(), W_OK | X_OK, AT_EACCESS) != 0)
        return errno;
    uid_t user = geteuid();
    if (entry && (status.st_mode & S_ISVTX) && user != 0 && entry->st_uid != user &&
        status.st_uid != user)
        return EPERM;
    return 0;
}

// Opens the directory and reads its entries through: a directory that opens may still fail
// while it is read (EIO from a failing disk).
int CannotList(const char* path) {
    ScopedDescriptor directory(open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory.IsValid())
        return errno;
    ScopedDirectoryStream entries(opendir(path));
    if (!entries.IsValid())
        return errno;
    errno = 0;
    while (readdir(entries.Get()))
        errno = 0;
    return errno;
}

int CannotRead(const char* path) {
    ScopedDescriptor file(open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.IsValid())
        return errno;
    struct stat status;
    if (fstat(file.Get(), &status) != 0)
        return errno;
    return S_ISDIR(status.st_mode) ? EISDIR : 0;
}

int CannotWrite(const char* path) {
    struct stat status;
    if (lstat(path, &status) != 0)
        return errno == ENOENT ? ParentRefuses(path, nullptr) : errno;
    if (S_ISDIR(status.st_mode))
        return EISDIR;
    // Neither O_CREAT nor O_TRUNC: the check leaves the file as it is.
    ScopedDescriptor file(open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    return file.IsValid() ? 0 : errno;
}

int CannotDelete(const char* path, bool directory) {
    struct stat status;
    if (lstat(path, &status) != 0)
        return errno;
    if (!directory && S_ISDIR(status.st_mode))
        return EISDIR;
    if (directory && !S_ISDIR(status.st_mode) && !S_ISLNK(status.st_mode))
        return ENOTDIR;
    if (int refused = ParentRefuses(path, &status))
        return refused;
    if (!directory || S_ISLNK(status.st_mode))
        return 0;
    ScopedDirectoryStream entries(opendir(path));
    if (!entries.IsValid())
        return errno;
    while (const dirent* entry = readdir(entries.Get()))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            return ENOTEMPTY;
    return 0;
}

// The first directory upwards that exists decides: it must be a directory that lets this
// user add an entry.
int CannotMake(const char* path) {
    Utf8Text current;
    if (!current.Assign(path, std::strlen(path)))
        return ENOMEM;
    for (int depth = 0; depth < 4096; ++depth) {
        struct stat status;
        if (stat(current.Text(), &status) == 0) {
            if (!S_ISDIR(status.st_mode))
                return ENOTDIR;
            if (depth == 0)
                return 0; // it stands already
            if (faccessat(AT_FDCWD, current.Text(), W_OK | X_OK, AT_EACCESS) != 0)
                return errno;
            return 0;
        }
        if (errno != ENOENT)
            return errno;
        Utf8Text parent;
        if (!ParentOf(current.Text(), parent) || std::strcmp(parent.Text(), current.Text()) == 0)
            return 0;
        if (!current.Assign(parent.Text(), parent.Length()))
            return ENOMEM;
    }
    return 0;
}

} // namespace

bool WhyCannot(PathIntent intent, const wchar_t* path, Utf8Text& reason) noexcept {
    reason.Assign("", 0);
    Utf8Text systemPath;
    if (!path)
        return false;
    // A text that no name of the system reads as names nothing there.
    if (!posix::ToSystemPath(path, systemPath))
        return Reason(EILSEQ, reason);
    const char* text = systemPath.Text();
    if (*text == 0)
        return Reason(ENOENT, reason);
    int error = 0;
    switch (intent) {
    case PathIntent::ListDirectory:
        error = CannotList(text);
        break;
    case PathIntent::ReadFile:
        error = CannotRead(text);
        break;
    case PathIntent::WriteFile:
        error = CannotWrite(text);
        break;
    case PathIntent::RemoveFile:
        error = CannotDelete(text, false);
        break;
    case PathIntent::DeleteDirectory:
        error = CannotDelete(text, true);
        break;
    case PathIntent::MakeDirectory:
        error = CannotMake(text);
        break;
    }
    return error != 0 && Reason(error, reason);
}

} // namespace zyl::platform
