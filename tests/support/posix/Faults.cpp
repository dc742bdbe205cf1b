/*
 * Brings about on Linux the conditions that make file operations fail or meet unusual entries,
 * such as size limits, directories that refuse changes, special files, other owners and scarce
 * memory. The scoped classes that can fail put the cause in mWhy, and their destructors undo the
 * condition only while mWhy is empty. The free functions answer with a failure value and, where
 * they take a why, fill it if it is not null. Limits, the umask and account changes hold for the
 * whole process, not just the calling thread.
 */
#include "support/Faults.h"
#include "support/Sanitizers.h"
#include "support/posix/ForkedChild.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zyltest {
namespace fs = std::filesystem;

namespace {

// Reads errno, so it must be called before anything else that may change it.
std::string Reason(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Sets or clears the directory's immutable flag; false with errno when it cannot.
bool SetImmutable(const fs::path& directory, bool on) {
    int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    // The flags are read first and written back with one bit changed, so the directory's other
    // flags survive.
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    // close may overwrite errno, which the caller still needs for its message.
    int error = errno;
    close(fd);
    errno = error;
    return ok;
}

} // namespace

bool RunningAsAdministrator() {
    return geteuid() == 0;
}

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
    rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0) {
        mWhy = Reason("getrlimit");
        return;
    }
    // Only the soft limit is lowered. The hard limit stays, which lets the destructor raise the
    // soft one again without special rights.
    mOldSoft = limit.rlim_cur;
    // Ignored, a file-size signal leaves the write to fail with EFBIG.
    mOldHandler = reinterpret_cast<void*>(signal(SIGXFSZ, SIG_IGN));
    limit.rlim_cur = bytes;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        mWhy = Reason("setrlimit");
        // The destructor does nothing once mWhy is set, so the signal's old handling has to be put
        // back here.
        signal(SIGXFSZ, reinterpret_cast<sighandler_t>(mOldHandler));
    }
}

FileSizeLimit::~FileSizeLimit() {
    if (!mWhy.empty())
        return;
    rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = mOldSoft;
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, reinterpret_cast<sighandler_t>(mOldHandler));
}

RefusingDirectory::RefusingDirectory(const fs::path& directory) : mDirectory(directory) {
    // Permission bits do not stop an administrator, so the immutable flag does the refusing in
    // that case; it binds the administrator too.
    if (RunningAsAdministrator()) {
        if (SetImmutable(directory, true))
            mImmutable = true;
        else
            mWhy = Reason("cannot make the directory immutable");
        return;
    }
    std::error_code error;
    fs::permissions(directory,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove, error);
    if (error)
        mWhy = "cannot take the write permission away: " + error.message();
}

RefusingDirectory::~RefusingDirectory() {
    if (!mWhy.empty())
        return;
    if (mImmutable) {
        // While the flag is set, nothing can be removed from the directory, so it must be cleared
        // before the scratch tree is cleaned up.
        SetImmutable(mDirectory, false);
        return;
    }
    std::error_code error;
    fs::permissions(mDirectory, fs::perms::owner_write, fs::perm_options::add, error);
}

SmallFileSystem::SmallFileSystem(const fs::path& directory, std::uint64_t bytes)
    : mDirectory(directory) {
    // Tells the usual cause plainly before mount is tried.
    if (!RunningAsAdministrator()) {
        mWhy = "mounting a file system needs administrator rights";
        return;
    }
    std::string options = "size=" + std::to_string(bytes);
    // The mount hides whatever the directory held until it is undone. A tmpfs rounds its size up
    // to whole pages, so with 4096-byte pages a size of 5000 gives 8192 bytes.
    if (mount("zyltest", directory.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        mWhy = Reason("cannot mount a tmpfs");
}

SmallFileSystem::~SmallFileSystem() {
    // The detaching unmount takes the file system out of the tree at once, even when a file on it
    // is still open.
    if (mWhy.empty())
        umount2(mDirectory.c_str(), MNT_DETACH);
}

ExclusiveOpen::ExclusiveOpen(const fs::path&) {
    mWhy = "POSIX has no open that keeps others out";
}

ExclusiveOpen::~ExclusiveOpen() = default;

NamedPipe::NamedPipe(const std::wstring&) {
    mWhy = "POSIX has FIFOs in place of named pipes";
}

NamedPipe::~NamedPipe() = default;

bool MakeFifo(const fs::path& path, std::string* why) {
    if (mkfifo(path.c_str(), 0600) == 0)
        return true;
    if (why)
        *why = Reason("mkfifo");
    return false;
}

bool MakeSocket(const fs::path& path, std::string* why) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path and its closing zero must both fit: sun_path has 108 bytes on Linux, so 107 bytes
    // of path pass and 108 are refused.
    if (path.native().size() >= sizeof address.sun_path) {
        if (why)
            *why = "the socket's path is too long";
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
    int socketFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // bind is what makes the entry in the file system. The entry outlives the descriptor, so
    // closing the socket below leaves it for the test.
    bool made = socketFd >= 0 &&
                bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (!made && why)
        *why = Reason("socket");
    if (socketFd >= 0)
        close(socketFd);
    return made;
}

bool SetExtendedAttribute(const fs::path& file, const std::string& name, const std::string& value,
                          std::string* why) {
    // The "l" calls act on a symbolic link itself, not on its target.
    if (lsetxattr(file.c_str(), name.c_str(), value.data(), value.size(), 0) == 0)
        return true;
    if (why)
        *why = Reason("lsetxattr");
    return false;
}

std::optional<std::string> ExtendedAttribute(const fs::path& file, const std::string& name) {
    char value[4096];
    // A value longer than the 4096 bytes of the buffer makes the call fail, which gives the same
    // empty result as a missing attribute.
    ssize_t size = lgetxattr(file.c_str(), name.c_str(), value, sizeof value);
    if (size < 0)
        return std::nullopt;
    return std::string(value, static_cast<std::size_t>(size));
}

// umask sets the new mask and returns the old one in one call, so the old one is kept for the
// destructor.
ScopedUmask::ScopedUmask(unsigned mask) : mOld(umask(static_cast<mode_t>(mask))) {}

ScopedUmask::~ScopedUmask() {
    umask(static_cast<mode_t>(mOld));
}

Owner OwnerOf(const fs::path& file) {
    struct stat entry;
    // lstat describes a link itself; an entry that cannot be read gives a default Owner.
    if (lstat(file.c_str(), &entry) != 0)
        return Owner{};
    return Owner{static_cast<long>(entry.st_uid), static_cast<long>(entry.st_gid)};
}

bool SetOwner(const fs::path& file, const Owner& owner, std::string* why) {
    if (lchown(file.c_str(), static_cast<uid_t>(owner.user), static_cast<gid_t>(owner.group)) == 0)
        return true;
    if (why)
        *why = Reason("lchown");
    return false;
}

std::optional<Owner> OtherAccount() {
    const passwd* account = getpwnam("nobody");
    // An account that this process already runs as would show no difference, so it counts as none.
    if (!account || account->pw_uid == geteuid())
        return std::nullopt;
    return Owner{static_cast<long>(account->pw_uid), static_cast<long>(account->pw_gid)};
}

std::optional<Owner> SecondAccount() {
    const passwd* account = getpwnam("daemon");
    if (!account || account->pw_uid == geteuid())
        return std::nullopt;
    // The IDs are copied out before OtherAccount runs, because its lookup may overwrite the record
    // that account points to.
    Owner second{static_cast<long>(account->pw_uid), static_cast<long>(account->pw_gid)};
    std::optional<Owner> other = OtherAccount(); // reuses getpwnam's record
    // Two names can share one user ID; the caller then gets nothing, not the same user twice.
    if (other && other->user == second.user)
        return std::nullopt;
    return second;
}

bool BecomeAccount(const Owner& account, std::string* why) {
    gid_t group = static_cast<gid_t>(account.group);
    // The order matters: setuid comes last because it gives up the right to change groups. For an
    // administrator it sets the real, effective and saved user, so there is no way back and this
    // belongs in a child process.
    if (setgroups(1, &group) == 0 && setgid(group) == 0 &&
        setuid(static_cast<uid_t>(account.user)) == 0)
        return true;
    if (why)
        *why = Reason("cannot become the account");
    return false;
}

bool ForbidNewThreads(std::string* why) {
    rlimit limit;
    // Linux counts the real user's threads against this limit but exempts a process with
    // administrator capabilities, so it takes effect only under an ordinary account.
    if (getrlimit(RLIMIT_NPROC, &limit) == 0) {
        limit.rlim_cur = 1; // this process alone is already that many
        if (setrlimit(RLIMIT_NPROC, &limit) == 0)
            return true;
    }
    if (why)
        *why = Reason("cannot lower the process limit");
    return false;
}

// Whether a sanitizer runs in this program: it reserves shadow memory that an address
// space limit would leave no room for.
constexpr bool kSanitized = kAddressSanitizer || kThreadSanitizer;

namespace {

// The size of this process's address space in bytes, as the kernel counts it for RLIMIT_AS;
// 0 when it cannot be read.
std::uint64_t AddressSpaceBytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    unsigned long long pages = 0;
    // The first field is the total size in pages: 1000 pages of 4096 bytes make 4096000 bytes.
    bool read = std::fscanf(statm, "%llu", &pages) == 1;
    std::fclose(statm);
    return read ? pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) : 0;
}

} // namespace

int RunForkedWithMemoryLimit(std::uint64_t moreBytes, int (*work)(void*), void* context,
                             std::string* why) {
    if (kSanitized) {
        if (why)
            *why = "a sanitizer reserves shadow memory that leaves no address space to limit";
        return -1;
    }
    // Measured in the child itself, so that the limit counts from what it already holds.
    auto limit = [moreBytes] {
        rlimit room;
        std::uint64_t now = AddressSpaceBytes();
        // A child that holds 200 MiB and may take 16 MiB more gets a limit of 216 MiB. Lowering
        // the hard limit too keeps an unprivileged child from raising it again.
        room.rlim_cur = room.rlim_max = static_cast<rlim_t>(now + moreBytes);
        // A size of 0 means that the measurement failed; the limit would then lie below what the
        // child already uses, so it is not set.
        return now != 0 && setrlimit(RLIMIT_AS, &room) == 0;
    };
    return RunForkedChild(
        limit, [work, context] { return work(context); },
        "the forked child cannot limit its address space", why);
}

} // namespace zyltest
