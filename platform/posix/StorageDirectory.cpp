#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Handles.h"
#include "StorageDirectoryState.h"
#include "SystemPath.h"
#include "common/RuntimeHeap.h"
#include "zyl/platform/TempStorage.h"
#include "zyl/platform/Text.h"

namespace zyl::platform {
namespace {

// Opens an entry of a directory as a directory, never through a link; O_NONBLOCK keeps a
// FIFO under the name from holding the call.
int OpenDirectoryAt(int parent, const char* name) {
    return openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

// What keeps a root of that kind, owner and mode from being used; None for a directory of
// this user's that neither group nor others may write to.
RootProblem ProblemOf(const struct stat& entry) {
    if (S_ISLNK(entry.st_mode))
        return RootProblem::Link;
    if (!S_ISDIR(entry.st_mode))
        return RootProblem::NotDirectory;
    if (entry.st_uid != geteuid())
        return RootProblem::OtherOwner;
    if (entry.st_mode & (S_IWGRP | S_IWOTH))
        return RootProblem::OpenToOthers;
    return RootProblem::None;
}

// What an entry that would not open as a directory is instead. A directory of this user's
// that may not be read is most likely another user's, and is told as such by its owner.
RootProblem WhyNotOpened(int parent, const char* name, int openError) {
    struct stat entry;
    if (fstatat(parent, name, &entry, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? RootProblem::Missing : RootProblem::Unreadable;
    RootProblem problem = ProblemOf(entry);
    if (problem != RootProblem::None)
        return problem;
    return openError == ENOENT ? RootProblem::Missing : RootProblem::Unreadable;
}

} // namespace

bool StorageDirectory::OpenTempRoot(const wchar_t* path) noexcept {
    Close();
    Utf8Text bytes;
    if (!path || !*path || !posix::ToSystemPath(path, bytes))
        return false;
    posix::ScopedDescriptor opened(
        open(bytes.Text(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
    return opened.IsValid() && (mState = posix::HoldOpened(opened)) != nullptr;
}

RootProblem WhyTempRootNotOpened(const wchar_t* path) noexcept {
    Utf8Text bytes;
    if (!path || !*path || !posix::ToSystemPath(path, bytes))
        return RootProblem::Unreadable;
    // The entry itself, without the final "/" that would make a file read as missing.
    std::size_t length = bytes.Length();
    char* units = bytes.Resize(length);
    while (length > 1 && units[length - 1] == '/')
        units[--length] = 0;
    struct stat entry;
    if (stat(units, &entry) == 0)
        return S_ISDIR(entry.st_mode) ? RootProblem::Unreadable : RootProblem::NotDirectory;
    // A file on the way ("file/sub") leaves it missing: it cannot be made.
    return errno == ENOENT || errno == ENOTDIR ? RootProblem::Missing : RootProblem::Unreadable;
}

RootProblem StorageDirectory::OpenRoot(const StorageDirectory& parent, const wchar_t* name,
                                       bool make) noexcept {
    Close();
    Utf8Text bytes;
    if (!parent.IsOpen() || !name || !ToSystemBytes(name, bytes))
        return RootProblem::Unreadable;
    int parentFd = posix::DescriptorOf(parent);
    posix::ScopedDescriptor opened(OpenDirectoryAt(parentFd, bytes.Text()));
    if (!opened.IsValid()) {
        RootProblem problem = WhyNotOpened(parentFd, bytes.Text(), errno);
        if (problem != RootProblem::Missing || !make)
            return problem;
        // Made private; one that another process made in the meantime is checked as found.
        if (mkdirat(parentFd, bytes.Text(), S_IRWXU) != 0 && errno != EEXIST)
            return RootProblem::NotMade;
        opened.Reset(OpenDirectoryAt(parentFd, bytes.Text()));
        if (!opened.IsValid())
            return WhyNotOpened(parentFd, bytes.Text(), errno);
    }
    struct stat entry;
    if (fstat(opened.Get(), &entry) != 0)
        return RootProblem::Unreadable;
    RootProblem problem = ProblemOf(entry);
    if (problem != RootProblem::None)
        return problem;
    mState = posix::HoldOpened(opened);
    return mState ? RootProblem::None : RootProblem::Unreadable;
}

bool StorageDirectory::OpenActivated(const StorageDirectory& parent, const wchar_t* name) noexcept {
    Close();
    Utf8Text bytes;
    if (!parent.IsOpen() || !name || !ToSystemBytes(name, bytes))
        return false;
    posix::ScopedDescriptor opened(OpenDirectoryAt(posix::DescriptorOf(parent), bytes.Text()));
    struct stat entry;
    if (!opened.IsValid() || fstat(opened.Get(), &entry) != 0 || !S_ISDIR(entry.st_mode) ||
        entry.st_uid != geteuid() || fchmod(opened.Get(), S_IRWXU) != 0 ||
        !(mState = posix::HoldOpened(opened)))
        return false;
    mState->device = static_cast<std::uint64_t>(entry.st_dev);
    mState->inode = static_cast<std::uint64_t>(entry.st_ino);
    return true;
}

bool StorageDirectory::IsNamedBy(const wchar_t* path) const noexcept {
    Utf8Text bytes;
    struct stat entry;
    return IsOpen() && path && posix::ToSystemPath(path, bytes) &&
           fstatat(AT_FDCWD, bytes.Text(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(entry.st_mode) && static_cast<std::uint64_t>(entry.st_dev) == mState->device &&
           static_cast<std::uint64_t>(entry.st_ino) == mState->inode;
}

bool StorageDirectory::HoldsEntry(const wchar_t* name) const noexcept {
    Utf8Text bytes;
    if (!IsOpen() || !name || !ToSystemBytes(name, bytes))
        return true; // what cannot be looked at counts as taken
    struct stat entry;
    return fstatat(mState->directory.Get(), bytes.Text(), &entry, AT_SYMLINK_NOFOLLOW) == 0 ||
           errno != ENOENT;
}

void StorageDirectory::Close() noexcept {
    FreeState(mState);
}

bool StorageDirectory::IsOpenToOthers() const noexcept {
    struct stat entry;
    return IsOpen() && fstat(mState->directory.Get(), &entry) == 0 &&
           (entry.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

bool PrivateRootName(WideText& name) noexcept {
    char text[32];
    int length = std::snprintf(text, sizeof text, "zyl-%lu", static_cast<unsigned long>(getuid()));
    return length > 0 && FromSystemBytes(text, static_cast<std::size_t>(length), name);
}

struct StorageListing::State {
    posix::ScopedDirectoryStream stream;
};

StorageListing::~StorageListing() {
    FreeState(mState);
}

bool StorageListing::Start(const StorageDirectory& directory) noexcept {
    FreeState(mState);
    if (!directory.IsOpen())
        return false;
    // A description of its own, so the listing's position is not the held directory's.
    posix::ScopedDescriptor own(
        openat(posix::DescriptorOf(directory), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* stream = own.IsValid() ? fdopendir(own.Get()) : nullptr;
    if (!stream)
        return false;
    own.Release();
    posix::ScopedDirectoryStream held(stream);
    if (!(mState = MakeState<State>()))
        return false;
    mState->stream.Reset(held.Release());
    return true;
}

bool StorageListing::Next() noexcept {
    if (!mState)
        return false;
    DIR* stream = mState->stream.Get();
    while (const dirent* entry = readdir(stream)) {
        if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, ".."))
            continue;
        bool directory = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat described;
            directory =
                fstatat(dirfd(stream), entry->d_name, &described, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISDIR(described.st_mode);
        }
        if (directory && FromSystemBytes(entry->d_name, std::strlen(entry->d_name), mName))
            return true;
    }
    return false;
}

} // namespace zyl::platform
