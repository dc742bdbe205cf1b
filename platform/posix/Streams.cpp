#include "zyl/platform/Streams.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "SystemPath.h"

namespace zyl::platform {
namespace {

// The stream behind a delete-on-close file: a descriptor and the path to remove at close.
// glibc reads a "D" in a mode as nothing, so the temporary behaviour is ours to give.
struct TemporaryFile {
    int fd;
    char path[1]; // the path's bytes follow; allocated to fit
};

ssize_t ReadTemporary(void* cookie, char* buffer, size_t size) {
    return read(static_cast<TemporaryFile*>(cookie)->fd, buffer, size);
}

ssize_t WriteTemporary(void* cookie, const char* data, size_t size) {
    return write(static_cast<TemporaryFile*>(cookie)->fd, data, size);
}

int SeekTemporary(void* cookie, off64_t* offset, int whence) {
    off64_t position = lseek64(static_cast<TemporaryFile*>(cookie)->fd, *offset, whence);
    if (position < 0)
        return -1;
    *offset = position;
    return 0;
}

int CloseTemporary(void* cookie) {
    auto* file = static_cast<TemporaryFile*>(cookie);
    // Removed only while the path still names this stream's file: once it was deleted or
    // moved from outside, another file may have taken the name, and that one stays.
    struct stat opened, named;
    if (fstat(file->fd, &opened) == 0 && lstat(file->path, &named) == 0 &&
        opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
        unlink(file->path);
    int result = close(file->fd);
    std::free(file);
    return result;
}

// The open(2) flags that a C runtime mode asks for, or -1 for a mode that is not one.
int OpenFlags(const char* mode) {
    bool update = std::strchr(mode, '+') != nullptr;
    int flags = O_CLOEXEC;
    switch (mode[0]) {
    case 'r':
        flags |= update ? O_RDWR : O_RDONLY;
        break;
    case 'w':
        flags |= (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        break;
    case 'a':
        flags |= (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        break;
    default:
        return -1;
    }
    if (std::strchr(mode, 'x'))
        flags |= O_EXCL;
    return flags;
}

std::FILE* OpenTemporary(const char* path, const char* mode) {
    int flags = OpenFlags(mode);
    if (flags < 0) {
        errno = EINVAL;
        return nullptr;
    }
    std::size_t length = std::strlen(path);
    auto* file = static_cast<TemporaryFile*>(std::malloc(sizeof(TemporaryFile) + length));
    if (!file)
        return nullptr;
    std::memcpy(file->path, path, length + 1);
    file->fd = open(path, flags, 0666);
    if (file->fd < 0) {
        std::free(file);
        return nullptr;
    }
    // A killed process never runs the close hook, so its file stays behind; the shared lock,
    // which the system drops with the process however it ends, tells others that the file is
    // still in use. A file that someone holds locked exclusively opens without it.
    flock(file->fd, LOCK_SH | LOCK_NB);
    // fopencookie takes the mode's letters but "D"; the cookie stream keeps its own buffer,
    // so data passes through one buffer as with a plain stream.
    char cookieMode[8] = {};
    for (std::size_t i = 0, j = 0; mode[i] && j + 1 < sizeof cookieMode; ++i)
        if (mode[i] != 'D' && mode[i] != 'x')
            cookieMode[j++] = mode[i];
    cookie_io_functions_t functions{ReadTemporary, WriteTemporary, SeekTemporary, CloseTemporary};
    std::FILE* stream = fopencookie(file, cookieMode, functions);
    if (!stream) {
        unlink(file->path);
        close(file->fd);
        std::free(file);
    }
    return stream;
}

} // namespace

std::FILE* OpenStream(const wchar_t* path, const char* mode) noexcept {
    Utf8Text file;
    if (!path || !mode || !posix::ToSystemPath(path, file))
        return nullptr;
    if (std::strchr(mode, 'D'))
        return OpenTemporary(file.Text(), mode);
    return std::fopen(file.Text(), mode);
}

} // namespace zyl::platform
