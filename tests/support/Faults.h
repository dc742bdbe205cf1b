#pragma once

// Faults that tests set up the way they happen: a real file-size limit, a directory that
// takes no new entry, a small file system, a file held open exclusively. Each tells when the
// platform or the process cannot set it up, with the reason, so that a test can skip.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace zyltest {

// True when the process runs with the rights of the system's administrator (root).
bool RunningAsAdministrator();

// Limits the size of every file that this process writes while it lives: a write beyond it
// fails (EFBIG) instead of ending the process. POSIX only.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t bytes);
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit();
    // Empty when the limit holds; otherwise why it could not be set.
    const std::string& Why() const { return mWhy; }

private:
    std::string mWhy;
    std::uint64_t mOldSoft = 0;
    void* mOldHandler = nullptr;
};

// Makes an existing directory take no new entry while it lives; the files in it stay
// writable. Without administrator rights its write permission is taken away; with them
// (which pass over permissions) it is made immutable. POSIX only.
class RefusingDirectory {
public:
    explicit RefusingDirectory(const std::filesystem::path& directory);
    RefusingDirectory(const RefusingDirectory&) = delete;
    RefusingDirectory& operator=(const RefusingDirectory&) = delete;
    ~RefusingDirectory();
    const std::string& Why() const { return mWhy; }

private:
    std::filesystem::path mDirectory;
    std::string mWhy;
    bool mImmutable = false;
};

// A file system of the given size mounted on an existing empty directory while it lives.
// Linux with administrator rights only.
class SmallFileSystem {
public:
    SmallFileSystem(const std::filesystem::path& directory, std::uint64_t bytes);
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    ~SmallFileSystem();
    const std::string& Why() const { return mWhy; }

private:
    std::filesystem::path mDirectory;
    std::string mWhy;
};

// Holds a file open so that nobody else can open it while it lives (Windows' sharing
// rules). POSIX has no such lock.
class ExclusiveOpen {
public:
    explicit ExclusiveOpen(const std::filesystem::path& file);
    ExclusiveOpen(const ExclusiveOpen&) = delete;
    ExclusiveOpen& operator=(const ExclusiveOpen&) = delete;
    ~ExclusiveOpen();
    const std::string& Why() const { return mWhy; }
    bool Holding() const { return mHandle != nullptr; }

private:
    std::string mWhy;
    void* mHandle = nullptr;
};

// A named pipe (\\.\pipe\<name>) that waits for a client while it lives. Windows only:
// POSIX has FIFOs (MakeFifo) in its place.
class NamedPipe {
public:
    explicit NamedPipe(const std::wstring& name);
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;
    ~NamedPipe();
    const std::string& Why() const { return mWhy; }
    // The path that a client opens.
    const std::wstring& Path() const { return mPath; }

private:
    std::string mWhy;
    std::wstring mPath;
    [[maybe_unused]] void* mHandle = nullptr; // the pipe's handle; none on POSIX
};

// Makes a FIFO; false, with the reason, where there is none.
bool MakeFifo(const std::filesystem::path& path, std::string* why);
// Makes a socket's entry (bound, then closed: the entry stays); false, with the reason,
// where there is none.
bool MakeSocket(const std::filesystem::path& path, std::string* why);

// Extended attributes of a file, not followed through a link. POSIX only.
bool SetExtendedAttribute(const std::filesystem::path& file, const std::string& name,
                          const std::string& value, std::string* why);
std::optional<std::string> ExtendedAttribute(const std::filesystem::path& file,
                                             const std::string& name);

// Sets the process's file mode creation mask for the holder's lifetime and puts the old one
// back afterwards. POSIX only: Windows has no such mask, and the holder does nothing there.
class ScopedUmask {
public:
    explicit ScopedUmask(unsigned mask);
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;
    ~ScopedUmask();

private:
    [[maybe_unused]] unsigned mOld = 0;
};

// A file's owner and group as numbers; Windows reports none.
struct Owner {
    long user = -1;
    long group = -1;
    bool operator==(const Owner& other) const { return user == other.user && group == other.group; }
};
Owner OwnerOf(const std::filesystem::path& file);
bool SetOwner(const std::filesystem::path& file, const Owner& owner, std::string* why);

// The numbers of an unprivileged account that is not this process's ("nobody"), where the
// system has one.
std::optional<Owner> OtherAccount();
// The numbers of a third account, neither this process's nor OtherAccount's ("daemon"),
// where the system has one.
std::optional<Owner> SecondAccount();

} // namespace zyltest

namespace zyltest {

// Makes this process run as the account for the rest of its life (a helper child does it
// before its work). POSIX with administrator rights only.
bool BecomeAccount(const Owner& account, std::string* why);

// Lets this process's account run no more processes or threads than it runs now, so that
// starting a thread fails, for the rest of the process's life. POSIX only, and only for an
// account that the limit binds (not the administrator's).
bool ForbidNewThreads(std::string* why);

} // namespace zyltest

namespace zyltest {

// Runs work(context) in a forked copy of this process whose address space may grow by no
// more than moreBytes (RLIMIT_AS), so that an allocation past that fails as it does when
// memory runs out, and gives the copy's exit code (work's result, 0..254). -1, with the
// reason, when the copy or the limit cannot be had. POSIX only, and not under a sanitizer,
// whose reserved shadow memory leaves no room to limit.
int RunForkedWithMemoryLimit(std::uint64_t moreBytes, int (*work)(void*), void* context,
                             std::string* why);

} // namespace zyltest
