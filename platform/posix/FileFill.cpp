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

// One way of copying up to size bytes from both descriptors' current offsets:
// copy_file_range, sendfile.
using KernelCopy = ssize_t (*)(int from, int to, std::size_t size);

ssize_t CopyRange(int from, int to, std::size_t size) {
    return copy_file_range(from, nullptr, to, nullptr, size, 0);
}

ssize_t SendFile(int from, int to, std::size_t size) {
    return sendfile(to, from, nullptr, size);
}

// Copies with one way the length that fstat reported, or less when the source ends sooner:
// once the length is reached the copy ends without asking again, which would find the end
// of all but a source that grew since it was opened. NotSupported when the system cannot use
// it for these files, which shows before anything was copied: an error, or no byte from a
// source that is not empty.
Copied CopyWith(KernelCopy copy, int from, int to, off_t size) {
    bool any = false;
    for (off_t left = size; left > 0;) {
        ssize_t done = copy(
            from, to, left < static_cast<off_t>(kPiece) ? static_cast<std::size_t>(left) : kPiece);
        if (done < 0 && errno == EINTR)
            continue;
        if (!any && (done == 0 || (done < 0 && Unsupported(errno))))
            return Copied::NotSupported;
        if (done < 0)
            return Copied::Failed;
        if (done == 0)
            break;
        any = true;
        left -= done;
    }
    return Copied::All;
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

// Whether the source may have a hole before its end, as fstat tells: blocks that fall short
// of its length, as cp asks. A source whose blocks cover its length takes no more of the disk
// than a copy of every byte, holes or not; one that falls short without holes (data kept in
// the inode, compressed) only costs the look for its first hole.
bool MayHaveHoles(const struct stat& source) {
    return source.st_blocks < source.st_size / 512;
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

bool FillFrom(int from, int to, const struct stat& source) noexcept {
    off_t size = source.st_size;
    // No FICLONE first: on a file system that shares extents, copy_file_range within it does
    // the same (it clones before it copies), and on every other the ioctl is a failed call.
    if (size > 0 && MayHaveHoles(source)) {
        off_t hole = lseek(from, 0, SEEK_HOLE);
        if (hole >= 0 && hole < size)
            return CopySparse(from, to, size);
        // No hole after all: the look left the offset at the end, and the copy reads from it.
        if (hole >= 0 && lseek(from, 0, SEEK_SET) != 0)
            return false;
    }
    Copied copied = Copied::NotSupported;
    if (size > 0)
        copied = CopyWith(CopyRange, from, to, size);
    if (copied == Copied::NotSupported && size > 0)
        copied = CopyWith(SendFile, from, to, size);
    if (copied == Copied::NotSupported)
        return CopyByReading(from, to);
    return copied == Copied::All;
}

} // namespace zyl::platform::posix
