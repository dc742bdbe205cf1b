/*
 * Supplies the Windows side of the fault helpers. Only the exclusive open and the named pipe bring
 * about a real condition, each holding a handle from constructor to destructor. The other scoped
 * classes set a reason in mWhy, except the umask, which does nothing, and the free functions
 * return a failure or an empty value with a reason where they take a why.
 */
#include "support/Faults.h"

#include <windows.h>

namespace zyltest {
namespace fs = std::filesystem;

bool RunningAsAdministrator() {
    return false; // no test here needs to know on Windows
}

FileSizeLimit::FileSizeLimit(std::uint64_t) {
    mWhy = "Windows has no limit on the size of a process's files";
}

FileSizeLimit::~FileSizeLimit() = default;

RefusingDirectory::RefusingDirectory(const fs::path& directory) : mDirectory(directory) {
    mWhy = "a directory that takes no new entry needs access rules this test does not set";
}

RefusingDirectory::~RefusingDirectory() = default;

SmallFileSystem::SmallFileSystem(const fs::path& directory, std::uint64_t) : mDirectory(directory) {
    mWhy = "Windows mounts no file system for a test";
}

SmallFileSystem::~SmallFileSystem() = default;

ExclusiveOpen::ExclusiveOpen(const fs::path& file) {
    // A share mode of 0 makes other attempts to open the file for reading, writing or deleting
    // fail with a sharing violation as long as this handle is open. OPEN_EXISTING means that the
    // file must already be there.
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    // The failure value is not null, so it must not reach mHandle, which the destructor closes
    // whenever it is not null.
    if (handle == INVALID_HANDLE_VALUE)
        mWhy = "cannot open the file exclusively: error " + std::to_string(GetLastError());
    else
        mHandle = handle;
}

ExclusiveOpen::~ExclusiveOpen() {
    if (mHandle)
        CloseHandle(static_cast<HANDLE>(mHandle));
}

// Pipes live under this prefix, not in a directory, so the name "a" gives the path \\.\pipe\a.
NamedPipe::NamedPipe(const std::wstring& name) : mPath(L"\\\\.\\pipe\\" + name) {
    // One instance is allowed, so a second pipe of this name cannot be made while this one lives.
    // No client is waited for here; the pipe merely exists.
    HANDLE pipe = CreateNamedPipeW(mPath.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                   4096, 4096, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE)
        mWhy = "cannot make a named pipe: error " + std::to_string(GetLastError());
    else
        mHandle = pipe;
}

NamedPipe::~NamedPipe() {
    if (mHandle)
        CloseHandle(mHandle);
}

bool MakeFifo(const fs::path&, std::string* why) {
    if (why)
        *why = "Windows has no FIFOs in the file system";
    return false;
}

bool MakeSocket(const fs::path&, std::string* why) {
    if (why)
        *why = "Windows puts no sockets in the file system";
    return false;
}

ScopedUmask::ScopedUmask(unsigned) {}

ScopedUmask::~ScopedUmask() = default;

bool SetExtendedAttribute(const fs::path&, const std::string&, const std::string&,
                          std::string* why) {
    if (why)
        *why = "extended attributes are POSIX's";
    return false;
}

std::optional<std::string> ExtendedAttribute(const fs::path&, const std::string&) {
    // The same answer as for a file without the attribute.
    return std::nullopt;
}

Owner OwnerOf(const fs::path&) {
    // Each file gives the same default Owner, so comparing two results tells nothing about the
    // files.
    return Owner{};
}

bool SetOwner(const fs::path&, const Owner&, std::string* why) {
    if (why)
        *why = "Windows owners are security identifiers";
    return false;
}

std::optional<Owner> OtherAccount() {
    return std::nullopt;
}

std::optional<Owner> SecondAccount() {
    return std::nullopt;
}

bool BecomeAccount(const Owner&, std::string* why) {
    if (why)
        *why = "a process cannot change its account on Windows";
    return false;
}

bool ForbidNewThreads(std::string* why) {
    if (why)
        *why = "Windows has no limit on a process's threads that a test can lower";
    return false;
}

int RunForkedWithMemoryLimit(std::uint64_t, int (*)(void*), void*, std::string* why) {
    // The work is not called, and -1 lies outside the 0 to 255 of a child's exit code.
    if (why)
        *why = "Windows has no fork, and no limit on one process's address space";
    return -1;
}

} // namespace zyltest
