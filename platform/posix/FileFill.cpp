#include "FileFill.h"

#include <sys/sendfile.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace zyl::platform::posix {
namespace {

enum class Copied { All, NotSupported, Failed };

// The largest piece that one kernel copy is asked for; the calls loop until the end.
constexpr std::size_t kPiece = std::size_t{1} << 30;

bool Unsupported(int error) {
    return error == ENOSYS || error == EXDEV || error == EINVAL || error == EOPNOTSUPP ||
           error == EBADF;
}

// One way of copying from both descriptors' current offsets: copy_file_range, sendfile.
using KernelCopy = ssize_t (*)(int from, int to);

ssize_t CopyRange(int from, int to) {
    return copy_file_range(from, nullptr, to, nullptr, kPiece, 0);
}

ssize_t SendFile(int from, int to) {
    return sendfile(to, from, nullptr, kPiece);
}

// Copies with one way until the end. NotSupported when the system cannot use it for these
// files, which shows before anything was copied: an error, or no byte from a source that is
// not empty.
Copied CopyWith(KernelCopy copy, int from, int to) {
    bool any = false;
    for (;;) {
        ssize_t done = copy(from, to);
        if (done < 0 && errno == EINTR)
            continue;
        if (!any && (done == 0 || (done < 0 && Unsupported(errno))))
            return Copied::NotSupported;
        if (done < 0)
            return Copied::Failed;
        if (done == 0)
            return Copied::All;
        any = true;
    }
}

bool WriteAll(int to, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = write(to, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool CopyByReading(int from, int to) {
    char buffer[64 * 1024];
    for (;;) {
        ssize_t got = read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!WriteAll(to, buffer, static_cast<std::size_t>(got)))
            return false;
    }
}

} // namespace

bool FillFrom(int from, int to, off_t sourceSize) noexcept {
    Copied copied = Copied::NotSupported;
    if (sourceSize > 0)
        copied = CopyWith(CopyRange, from, to);
    if (copied == Copied::NotSupported && sourceSize > 0)
        copied = CopyWith(SendFile, from, to);
    if (copied == Copied::NotSupported)
        return CopyByReading(from, to);
    return copied == Copied::All;
}

} // namespace zyl::platform::posix
