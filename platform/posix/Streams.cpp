#include "zyl/platform/Streams.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "Handles.h"
#include "RegularFile.h"
#include "SystemPath.h"
#include "zyl/platform/FailureCode.h"

namespace zyl::platform {
namespace {

// The stream behind a delete-on-close file: a descriptor and the path to remove at close.
// glibc reads a "D" in a mode as nothing, so the temporary behaviour is ours to give.
struct TemporaryFile {
    int fd;
    char path[1]; // the absolute path's bytes follow; allocated to fit
};

// A new TemporaryFile (malloc) for the path, made absolute with the current directory: the
// file to remove at close is the one opened now, wherever the current directory goes in
// the meantime. The descriptor is -1. Null when memory or the current directory fails.
TemporaryFile* NewTemporaryFile(const char* path) {
    char* directory = nullptr;
    std::size_t prefix = 0;
    if (path[0] != '/') {
        directory = getcwd(nullptr, 0);
        if (!directory)
            return nullptr;
        prefix = std::strlen(directory) + 1; // with the "/" that joins it to the path
    }
    std::size_t length = std::strlen(path);
    auto* file = static_cast<TemporaryFile*>(std::malloc(sizeof(TemporaryFile) + prefix + length));
    if (file) {
        file->fd = -1;
        char* at = file->path;
        if (directory) {
            std::memcpy(at, directory, prefix - 1);
            at[prefix - 1] = '/';
            at += prefix;
        }
        std::memcpy(at, path, length + 1);
    }
    std::free(directory);
    return file;
}

// True while the path still names the regular file that the descriptor holds open. The
// Windows runtime deletes the very file that it opened; by name we may delete only that
// one, never a file that has since been put in its place, nor a device or a pipe. A name
// that is a link to the file passes, and unlink then removes the link, not its target.
bool PathNamesOpenFile(const TemporaryFile& file) {
    struct stat opened, named;
    return fstat(file.fd, &opened) == 0 && stat(file.path, &named) == 0 &&
           S_ISREG(opened.st_mode) && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

ssize_t ReadTemporary(void* cookie, char* buffer, size_t size) {
    ssize_t got;
    do
        got = read(static_cast<TemporaryFile*>(cookie)->fd, buffer, size);
    while (got < 0 && errno == EINTR);
    return got;
}

// The count of bytes that reached the file, or -1 when none did: the runtime takes a count
// below size as an error, and drops the rest of its buffer, so a write that the system cut
// short is tried again until it refuses.
ssize_t WriteTemporary(void* cookie, const char* data, size_t size) {
    int fd = static_cast<TemporaryFile*>(cookie)->fd;
    size_t done = 0;
    while (done < size) {
        ssize_t written = write(fd, data + done, size - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        done += static_cast<size_t>(written);
    }
    return done > 0 || size == 0 ? static_cast<ssize_t>(done) : -1;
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
    if (PathNamesOpenFile(*file))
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

// The mode as fdopen and fopencookie take it: without "D", which is ours, and "x", which
// only the open itself can honour.
void StreamMode(const char* mode, char (&out)[8]) {
    std::size_t j = 0;
    for (std::size_t i = 0; mode[i] && j + 1 < sizeof out; ++i)
        if (mode[i] != 'D' && mode[i] != 'x')
            out[j++] = mode[i];
    out[j] = 0;
}

std::FILE* OpenTemporary(const char* path, const char* mode, int flags) {
    TemporaryFile* file = NewTemporaryFile(path);
    if (!file)
        return nullptr;
    posix::ScopedDescriptor opened;
    struct stat entry;
    if (!posix::OpenRegularAt(AT_FDCWD, file->path, flags, opened, entry)) {
        std::free(file); // nothing was opened, so nothing is removed
        return nullptr;
    }
    file->fd = opened.Release();
    // A killed process never runs the close hook, so its file stays behind; the shared lock,
    // which the system drops with the process however it ends, tells others that the file is
    // still in use. A file that someone holds locked exclusively opens without it.
    flock(file->fd, LOCK_SH | LOCK_NB);
    // The cookie stream keeps its own buffer, so data passes through one buffer as with a
    // plain stream.
    char cookieMode[8];
    StreamMode(mode, cookieMode);
    cookie_io_functions_t functions{ReadTemporary, WriteTemporary, SeekTemporary, CloseTemporary};
    std::FILE* stream = fopencookie(file, cookieMode, functions);
    if (!stream) {
        KeptFailure kept; // why the open failed outlives the cleanup
        // A file that this open emptied goes, as it would at close; one opened with its
        // content stays, since the caller was told that nothing was opened.
        if ((flags & O_TRUNC) && PathNamesOpenFile(*file))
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
    int flags = OpenFlags(mode);
    if (flags < 0) {
        errno = EINVAL;
        return nullptr;
    }
    // Only a regular file is opened, kept or temporary: a FIFO, a socket or a device that
    // someone put under the name would make the first read or write wait for good, and has
    // neither a position nor a size. Every descriptor is close-on-exec, so that a program
    // that the host starts holds none of its files open.
    if (std::strchr(mode, 'D'))
        return OpenTemporary(file.Text(), mode, flags);
    posix::ScopedDescriptor opened;
    struct stat entry;
    if (!posix::OpenRegularAt(AT_FDCWD, file.Text(), flags, opened, entry))
        return nullptr;
    char streamMode[8];
    StreamMode(mode, streamMode);
    std::FILE* stream = fdopen(opened.Get(), streamMode);
    if (stream)
        opened.Release();
    return stream;
}

} // namespace zyl::platform
