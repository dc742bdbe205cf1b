#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "Handles.h"
#include "SystemPath.h"
#include "zyl/platform/FileSystem.h"

namespace zyl::platform {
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

bool DeleteOneFile(const wchar_t* path) noexcept {
    Utf8Text file;
    // unlink never follows a final link: the link goes and its target stays.
    return path && posix::ToSystemPath(path, file) && unlink(file.Text()) == 0;
}

bool CopyOneFile(const wchar_t* source, const wchar_t* target) noexcept {
    Utf8Text from, to;
    if (!source || !target || !posix::ToSystemPath(source, from) ||
        !posix::ToSystemPath(target, to))
        return false;
    posix::ScopedDescriptor in(open(from.Text(), O_RDONLY | O_CLOEXEC));
    struct stat sourceEntry;
    if (!in.IsValid() || fstat(in.Get(), &sourceEntry) != 0 || !S_ISREG(sourceEntry.st_mode))
        return false;
    mode_t permissions = sourceEntry.st_mode & 0777;
    // Not truncated at opening: the target may be the source under another name, and
    // truncating it would lose the very content that is to be copied.
    posix::ScopedDescriptor out(open(to.Text(), O_WRONLY | O_CREAT | O_CLOEXEC, permissions));
    struct stat targetEntry;
    if (!out.IsValid() || fstat(out.Get(), &targetEntry) != 0)
        return false;
    if (targetEntry.st_dev == sourceEntry.st_dev && targetEntry.st_ino == sourceEntry.st_ino)
        return false;
    // An empty target is left as it is: on ext4 a truncation to length 0 makes the close
    // start writing the whole copy back (auto_da_alloc), which a new file never needs.
    if (targetEntry.st_size != 0 && ftruncate(out.Get(), 0) != 0)
        return false;
    // A file of the kernel's own (under /proc, say) reports size 0 and yet has content,
    // which only reading finds.
    Copied copied = Copied::NotSupported;
    if (sourceEntry.st_size > 0)
        copied = CopyWith(CopyRange, in.Get(), out.Get());
    if (copied == Copied::NotSupported && sourceEntry.st_size > 0)
        copied = CopyWith(SendFile, in.Get(), out.Get());
    if (copied == Copied::Failed)
        return false;
    if (copied == Copied::NotSupported && !CopyByReading(in.Get(), out.Get()))
        return false;
    // The target takes the source's permissions whatever the process's umask: a copy of a
    // script stays executable, a private file stays private.
    if (fchmod(out.Get(), permissions) != 0)
        return false;
    int descriptor = out.Release();
    return close(descriptor) == 0;
}

} // namespace zyl::platform
