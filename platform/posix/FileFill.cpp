#include "FileFill.h"

#include <linux/fs.h> // FICLONE
#include <sys/ioctl.h>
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

// Lets the new file share the source's extents where the file system can (btrfs, XFS): no
// data is copied, and the holes stay holes. NotSupported where it cannot share them: another
// file system (EXDEV), none that shares (EOPNOTSUPP, or ENOTTY from an older kernel), a
// source that it will not take (EINVAL, EBADF).
Copied Clone(int from, int to) {
    if (ioctl(to, FICLONE, from) == 0)
        return Copied::All;
    int error = errno;
    return error == EXDEV || error == EOPNOTSUPP || error == EINVAL || error == ENOTTY ||
                   error == EBADF
               ? Copied::NotSupported
               : Copied::Failed;
}

// True when the source has a hole before its end. The offset is put back at the start, where
// the caller found it; a file system that knows no holes reports the end as the only one.
bool HasHoles(int from, off_t size) {
    off_t hole = lseek(from, 0, SEEK_HOLE);
    return lseek(from, 0, SEEK_SET) == 0 && hole >= 0 && hole < size;
}

// Copies [at, end) of the source to the same place in the new file: by the kernel's copy
// while the system takes it, else through a buffer. reached is where the copy ended, short of
// end only when the source ended sooner (it shrank under the copy).
bool CopyExtent(int from, int to, off_t at, off_t end, bool& kernel, off_t& reached) {
    char buffer[64 * 1024];
    while (at < end) {
        std::size_t want = static_cast<std::size_t>(end - at);
        ssize_t done;
        if (kernel) {
            loff_t in = at, out = at;
            done = copy_file_range(from, &in, to, &out, want < kPiece ? want : kPiece, 0);
            if (done < 0 && Unsupported(errno)) {
                kernel = false;
                continue;
            }
        } else {
            done = pread(from, buffer, want < sizeof buffer ? want : sizeof buffer, at);
            for (ssize_t put = 0, wrote; done > 0 && put < done; put += wrote) {
                wrote = pwrite(to, buffer + put, static_cast<std::size_t>(done - put), at + put);
                if (wrote < 0 && errno == EINTR)
                    wrote = 0;
                else if (wrote <= 0)
                    return false;
            }
        }
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return false;
        if (done == 0)
            break;
        at += done;
    }
    reached = at;
    return true;
}

// Copies only the source's data, extent by extent, each to its own offset, and gives the new
// file the source's length: the holes between and after stay holes, so that the copy takes
// no more of the disk than the source.
bool CopySparse(int from, int to, off_t size) {
    bool kernel = true;
    off_t length = size;
    for (off_t at = 0; at < length;) {
        off_t data = lseek(from, at, SEEK_DATA);
        if (data < 0 && errno == ENXIO)
            break; // a hole is all that is left
        if (data < 0)
            return false;
        if (data >= length)
            break;
        off_t hole = lseek(from, data, SEEK_HOLE);
        if (hole < 0)
            return false;
        if (hole > length)
            hole = length;
        off_t reached = data;
        if (!CopyExtent(from, to, data, hole, kernel, reached))
            return false;
        if (reached < hole)
            length = reached;
        at = hole;
    }
    return ftruncate(to, length) == 0;
}

} // namespace

bool FillFrom(int from, int to, off_t sourceSize) noexcept {
    // Sharing extents and keeping holes both work on the whole file, which a copy from its
    // start is; a source read part of the way is copied from where it stands.
    if (sourceSize > 0 && lseek(from, 0, SEEK_CUR) == 0) {
        Copied cloned = Clone(from, to);
        if (cloned != Copied::NotSupported)
            return cloned == Copied::All;
        if (HasHoles(from, sourceSize))
            return CopySparse(from, to, sourceSize);
    }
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
