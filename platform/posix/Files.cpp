#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio> // renameat
#include <cstdlib>
#include <cstring>

#include "ClosingThread.h"
#include "FileFill.h"
#include "Handles.h"
#include "LinkEnd.h"
#include "RegularFile.h"
#include "SystemPath.h"
#include "UniqueFile.h"
#include "zyl/platform/FailureCode.h"
#include "zyl/platform/FileSystem.h"

namespace zyl::platform {
namespace {

using posix::ScopedDescriptor;

// The name of a copy under way, beside its target: a dot file that says whose it is, with a
// part that MakeUniqueFileAt makes unique. A copy that was killed leaves at most this one behind.
constexpr char kPartName[] = "/.zylcopy-XXXXXX";

// Where the copy writes: the directory that the target's name is relative to (AT_FDCWD for a
// target taken by its path) and that name.
struct Place {
    int directory;
    const char* name;
};

// Resolves a target that is a symbolic link and opens the file at its end for writing, which
// must be the very file that the resolution found: a file swapped in since, or a link, is
// refused. A link that names nothing gives false, as cp refuses to write through it: the
// file would be made wherever the link points, which may be where its planter cannot write.
bool OpenLinkEnd(const char* target, posix::LinkEnd& end, ScopedDescriptor& file,
                 struct stat& entry) {
    if (!posix::FollowLinks(target, end) ||
        !posix::OpenRegularAt(end.directory.Get(), end.name.Text(), O_WRONLY | O_NOFOLLOW, file,
                              entry, posix::NonBlocking::Keep))
        return false;
    if (entry.st_dev == end.entry.st_dev && entry.st_ino == end.entry.st_ino)
        return true;
    file.Reset();
    errno = EAGAIN;
    return false;
}

// The name of a new file beside the target: its directory followed by kPartName.
bool PartNameBeside(const char* target, Utf8Text& part) {
    const char* slash = std::strrchr(target, '/');
    std::size_t directory = slash ? static_cast<std::size_t>(slash - target) : 1;
    char* text = part.Resize(directory + sizeof kPartName - 1);
    if (!text)
        return false;
    std::memcpy(text, slash ? target : ".", directory);
    std::memcpy(text + directory, kPartName, sizeof kPartName);
    return true;
}

// The size of the list of the old file's extended attribute names (access lists among
// them): 0 when it has none or its file system keeps none, -1 when it cannot be read.
ssize_t AttributeListSize(int file) {
    ssize_t listed = flistxattr(file, nullptr, 0);
    return listed < 0 && errno == ENOTSUP ? 0 : listed;
}

// Gives the new file every extended attribute of the old one, whose list of names takes
// listed bytes. False when one cannot be read or set.
bool CarryAttributes(int from, int to, ssize_t listed) {
    char* names = static_cast<char*>(std::malloc(static_cast<std::size_t>(listed)));
    bool ok = names != nullptr;
    if (ok)
        listed = flistxattr(from, names, static_cast<std::size_t>(listed));
    ok = ok && listed >= 0;
    for (ssize_t at = 0; ok && at < listed;
         at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
        const char* name = names + at;
        ssize_t size = fgetxattr(from, name, nullptr, 0);
        void* value = size > 0 ? std::malloc(static_cast<std::size_t>(size)) : nullptr;
        ok = size == 0 || (value && (size = fgetxattr(from, name, value, size)) >= 0);
        ok = ok && fsetxattr(to, name, value, static_cast<std::size_t>(size), 0) == 0;
        std::free(value);
    }
    std::free(names);
    return ok;
}

// Gives the new file the old one's owner and group, where they differ from what it got
// (made). False when the owner cannot be given.
bool CarryOwner(int to, const struct stat& made, const struct stat& old) {
    if (made.st_uid == old.st_uid && made.st_gid == old.st_gid)
        return true;
    return fchown(to, old.st_uid, old.st_gid) == 0;
}

// The permission bits that the new file is made with, for a copy that ends with bits: its
// group and others may do only what both may do at the end. Until the copy is renamed, its
// group may still be this process's and not the target's, and a descriptor opened then
// stays open; with these bits no one but its owner opens it then to do more than everyone
// may do with the finished copy. The usual bits (0644, 0755) are their own.
unsigned MadeWith(unsigned bits) {
    unsigned both = (bits >> 3) & bits & 07;
    return (bits & 0700) | (both << 3) | both;
}

// The copy that writes the target's own file: its old content goes first, so a failure part
// of the way leaves it cut. Used only where a new file cannot stand in for the target.
bool CopyInPlace(int from, ScopedDescriptor& out, const struct stat& source,
                 const struct stat& target) {
    // An empty target is left as it is: on ext4 a truncation to length 0 makes the close
    // start writing the whole copy back (auto_da_alloc), which a new file never needs.
    if (target.st_size != 0 && ftruncate(out.Get(), 0) != 0)
        return false;
    if (!posix::FillFrom(from, out.Get(), source))
        return false;
    // Only the target's owner may give it other permission bits; a copy by someone who may
    // only write it keeps the target's own, as the content is there all the same.
    if (fchmod(out.Get(), source.st_mode & 0777) != 0 &&
        (errno != EPERM || target.st_uid == geteuid()))
        return false;
    return close(out.Release()) == 0;
}

// What making the new file beside the target came to.
enum class Part { Made, Refused, Failed };

// Makes the new file that will replace the target, exclusively, with the old target's owner,
// group and extended attributes when there is an old target. It is made with MadeWith the
// bits that the copy gives it (permissions), or its owner's alone when the target has
// attributes to carry (an access list may keep out whom the bits let in). modeLeft tells
// that the copy must still set its permission bits (fchmod): they differ from what it got.
// Refused when the directory takes no new file, or when something of the old target cannot
// be carried over: the caller then copies in place.
Part MakePart(Utf8Text& partPath, const Place& target, const struct stat* old, int oldFile,
              unsigned permissions, ScopedDescriptor& part, bool& modeLeft) {
    ssize_t listed = old ? AttributeListSize(oldFile) : 0;
    if (listed < 0)
        return Part::Refused;
    if (!PartNameBeside(target.name, partPath))
        return Part::Failed;
    unsigned made = listed > 0 ? 0600 : MadeWith(permissions);
    part.Reset(posix::MakeUniqueFileAt(target.directory, partPath.Resize(partPath.Length()), made));
    if (!part.IsValid())
        return errno == EACCES || errno == EPERM || errno == EROFS ? Part::Refused : Part::Failed;
    // Without an old target, fstat could only tell what the umask took: the bits are set.
    modeLeft = true;
    if (!old)
        return Part::Made;
    struct stat entry;
    if (fstat(part.Get(), &entry) == 0 && CarryOwner(part.Get(), entry, *old) &&
        (listed == 0 || CarryAttributes(oldFile, part.Get(), listed))) {
        // Carrying an access list sets the bits too; a new owner leaves them as they are.
        modeLeft = listed > 0 || (entry.st_mode & 0777) != permissions;
        return Part::Made;
    }
    part.Reset();
    unlinkat(target.directory, partPath.Text(), 0);
    return Part::Refused;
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
    struct stat sourceEntry;
    ScopedDescriptor in;
    // Both files' descriptors stay the copy's own, so O_NONBLOCK, which a regular file
    // ignores, is left set.
    if (!posix::OpenRegularAt(AT_FDCWD, from.Text(), O_RDONLY, in, sourceEntry,
                              posix::NonBlocking::Keep))
        return false;

    // Opened for writing, not truncated: the process must be allowed to write the target,
    // as it must be for a copy in place, and the open tells what stands under the name. A
    // final link is not followed here; ELOOP tells that the target is one.
    Place place{AT_FDCWD, to.Text()};
    struct stat targetEntry;
    ScopedDescriptor old;
    posix::LinkEnd end;
    bool exists = posix::OpenRegularAt(AT_FDCWD, to.Text(), O_WRONLY | O_NOFOLLOW, old, targetEntry,
                                       posix::NonBlocking::Keep);
    if (!exists && errno == ELOOP) {
        // A target that is a link stays a link, and the file that it names is replaced in
        // that file's own directory, as it was opened when the link was resolved.
        if (!OpenLinkEnd(to.Text(), end, old, targetEntry))
            return false;
        place = Place{end.directory.Get(), end.name.Text()};
        exists = true;
    } else if (!exists && errno != ENOENT) {
        return false;
    }
    // The target may be the source under another name; replacing it is no copy.
    if (exists && targetEntry.st_dev == sourceEntry.st_dev &&
        targetEntry.st_ino == sourceEntry.st_ino)
        return false;
    // A target with a second name would lose it: the new file would have this name alone.
    // A second name that another user made for someone else's file is the kernel's
    // protected-hardlinks rule to refuse, as for every writer.
    if (exists && targetEntry.st_nlink > 1)
        return CopyInPlace(in.Get(), old, sourceEntry, targetEntry);

    Utf8Text partPath;
    ScopedDescriptor part;
    unsigned permissions = sourceEntry.st_mode & 0777;
    bool modeLeft = true;
    switch (MakePart(partPath, place, exists ? &targetEntry : nullptr, old.Get(), permissions, part,
                     modeLeft)) {
    case Part::Made:
        break;
    case Part::Refused:
        // The directory takes no new file, or the target has an owner or attribute that a new
        // file cannot be given: only the target's own file can keep them.
        return exists && CopyInPlace(in.Get(), old, sourceEntry, targetEntry);
    case Part::Failed:
        return false;
    }
    // Not flushed to the disk before the rename: the rename shows other processes, and a
    // process killed at any moment, either the old file or the whole new one, since both
    // live in the kernel's cache. An fsync would add the disk's write time to every copy,
    // which cp does not pay; and ext4 starts writing a file back when it is renamed over
    // another (auto_da_alloc), which covers the crash of the machine as far as cp does.
    bool copied = posix::FillFrom(in.Get(), part.Get(), sourceEntry) &&
                  (!modeLeft || fchmod(part.Get(), permissions) == 0) &&
                  close(part.Release()) == 0 &&
                  renameat(place.directory, partPath.Text(), place.directory, place.name) == 0;
    if (!copied) {
        KeptFailure kept; // the host learns why the copy failed, not how the cleanup went
        part.Reset();
        unlinkat(place.directory, partPath.Text(), 0);
        return false;
    }
    // The old file lost its last name to the rename and is released with its last
    // descriptor, which the closing thread closes while the caller goes on.
    posix::CloseOnClosingThread(old);
    return true;
}

} // namespace zyl::platform
