#include "LinkEnd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace zyl::platform::posix {
namespace {

// The kernel's own limit of links in one lookup.
constexpr int kMostLinks = 40;

#ifdef O_PATH
// A directory on the way is only named relative to, never read: no read access is needed.
constexpr int kDirectoryFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// The kernel's protected-links rule: in a sticky directory that others may write (as /tmp),
// a link is followed only by its owner, or when it belongs to the directory's owner. Anyone
// may plant a link there, and a link planted for another user is how that user is led to
// write where the planter cannot.
bool MayFollow(const struct stat& link, int directory) {
    struct stat holder;
    if (fstat(directory, &holder) != 0)
        return false;
    bool shared = (holder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !shared || link.st_uid == geteuid() || link.st_uid == holder.st_uid;
}

// The texts that the walk reads: the path's last component, then each link's text followed
// by what was left to read when the link was met. Two buffers in turn, since a new text is
// built from the rest of the current one.
class Pending {
public:
    bool Start(const char* text) { return mTexts[0].Assign(text, std::strlen(text)); }
    const char* Text() const { return mTexts[mCurrent].Text(); }
    // The link's text followed by "/" and rest, which points into Text().
    bool Replace(const char* link, std::size_t length, const char* rest) {
        std::size_t restLength = std::strlen(rest);
        Utf8Text& next = mTexts[1 - mCurrent];
        char* joined = next.Resize(length + (restLength ? 1 + restLength : 0));
        if (!joined)
            return false;
        std::memcpy(joined, link, length);
        if (restLength) {
            joined[length] = '/';
            std::memcpy(joined + length + 1, rest, restLength);
        }
        joined[next.Length()] = 0;
        mCurrent = 1 - mCurrent;
        return true;
    }

private:
    Utf8Text mTexts[2];
    int mCurrent = 0;
};

// Opens the directory part of the path, before its last component, as the kernel resolves
// it; the last component goes into last.
bool OpenParent(const char* path, ScopedDescriptor& directory, const char*& last) {
    const char* slash = std::strrchr(path, '/');
    last = slash ? slash + 1 : path;
    if (!slash) {
        directory.Reset(open(".", kDirectoryFlags));
    } else if (slash == path) {
        directory.Reset(open("/", kDirectoryFlags));
    } else {
        Utf8Text parent;
        if (!parent.Assign(path, static_cast<std::size_t>(slash - path)))
            return false;
        directory.Reset(open(parent.Text(), kDirectoryFlags));
    }
    return directory.IsValid();
}

} // namespace

bool FollowLinks(const char* path, LinkEnd& end) noexcept {
    ScopedDescriptor directory;
    const char* last = nullptr;
    Pending pending;
    if (!OpenParent(path, directory, last) || !pending.Start(last))
        return false;
    Utf8Text component;
    std::size_t offset = 0;
    int links = 0;
    for (;;) {
        const char* text = pending.Text();
        const char* at = text + offset;
        while (*at == '/')
            ++at;
        if (!*at) {
            errno = EISDIR; // the links end at a directory: ".", ".." or "/"
            return false;
        }
        const char* after = at;
        while (*after && *after != '/')
            ++after;
        const char* rest = after;
        while (*rest == '/')
            ++rest;
        bool isLast = !*rest;
        if (!component.Assign(at, static_cast<std::size_t>(after - at)))
            return false;
        offset = static_cast<std::size_t>(rest - text);
        if (std::strcmp(component.Text(), ".") == 0)
            continue;
        if (std::strcmp(component.Text(), "..") == 0) {
            directory.Reset(openat(directory.Get(), "..", kDirectoryFlags));
            if (!directory.IsValid())
                return false;
            continue;
        }
        struct stat entry;
        if (fstatat(directory.Get(), component.Text(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        if (S_ISLNK(entry.st_mode)) {
            if (++links > kMostLinks) {
                errno = ELOOP;
                return false;
            }
            if (!MayFollow(entry, directory.Get())) {
                errno = EACCES;
                return false;
            }
            char link[PATH_MAX];
            ssize_t length = readlinkat(directory.Get(), component.Text(), link, sizeof link);
            if (length < 0)
                return false;
            if (length == 0 || static_cast<std::size_t>(length) == sizeof link) {
                errno = length == 0 ? ENOENT : ENAMETOOLONG;
                return false;
            }
            if (!pending.Replace(link, static_cast<std::size_t>(length), rest))
                return false;
            offset = 0;
            if (link[0] == '/') {
                directory.Reset(open("/", kDirectoryFlags));
                if (!directory.IsValid())
                    return false;
            }
            continue;
        }
        if (isLast) {
            end.directory.Reset(directory.Release());
            end.entry = entry;
            return end.name.Assign(component.Text(), component.Length());
        }
        // Not a link when it was looked at, and never followed should it be one now.
        directory.Reset(openat(directory.Get(), component.Text(), kDirectoryFlags | O_NOFOLLOW));
        if (!directory.IsValid())
            return false;
    }
}

} // namespace zyl::platform::posix
