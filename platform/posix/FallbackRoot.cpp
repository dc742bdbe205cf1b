// The private root that stands in for a refused "zyl-<uid>" in a shared temp root: one in
// the user's own part of the file system, where no other user can make a name first.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "../common/JoinedText.h"
#include "Handles.h"
#include "StorageDirectoryState.h"
#include "zyl/platform/TempStorage.h"
#include "zyl/platform/Text.h"

namespace zyl::platform {
namespace {

// The directory that an environment variable names, as text with one final "/"; false when
// it is unset or not absolute (a relative one would follow the current directory).
bool EnvironmentDirectory(const char* variable, WideText& out) {
    const char* value = std::getenv(variable);
    if (!value || value[0] != '/')
        return false;
    std::size_t length = std::strlen(value);
    while (length > 0 && value[length - 1] == '/')
        --length;
    WideText text;
    return FromSystemBytes(value, length, text) && JoinText(text.Text(), L"/", L"", out);
}

// A directory of this user's that no one else may write to, so no one else can make a name
// in it.
bool IsUsersAlone(int directory) {
    struct stat entry;
    return fstat(directory, &entry) == 0 && S_ISDIR(entry.st_mode) && entry.st_uid == geteuid() &&
           (entry.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// What keeps a directory that would not open from use.
RootProblem WhyNotOpened(int openError) {
    if (openError == ENOENT)
        return RootProblem::Missing;
    return openError == ENOTDIR ? RootProblem::NotDirectory : RootProblem::Unreadable;
}

} // namespace

bool StandsInForRefusedSweepRoot() noexcept {
    return false;
}

RootProblem OpenFallbackRoot(bool make, StorageDirectory& own, WideText& path) noexcept {
    own.Close();
    path.Assign(L"");
    // The runtime directory is the user's alone by its definition; one that is not is
    // passed over, not refused.
    WideText runtime;
    if (EnvironmentDirectory("XDG_RUNTIME_DIR", runtime)) {
        StorageDirectory parent;
        if (parent.OpenTempRoot(runtime.Text()) && IsUsersAlone(posix::DescriptorOf(parent))) {
            RootProblem problem = own.OpenRoot(parent, L"zyl", make);
            if (problem == RootProblem::None || (problem == RootProblem::Missing && !make))
                return JoinText(runtime.Text(), L"zyl/", L"", path) ? problem
                                                                    : RootProblem::Unreadable;
        }
    }
    WideText home;
    WideText cachePath;
    if (!EnvironmentDirectory("HOME", home) || !JoinText(home.Text(), L".cache/", L"", cachePath) ||
        !JoinText(cachePath.Text(), L"zyl-tmp/", L"", path))
        return RootProblem::Missing;
    StorageDirectory homeDirectory;
    if (!homeDirectory.OpenTempRoot(home.Text()))
        return WhyNotOpened(errno);
    // Links followed: where .cache really lies is the user's own choice.
    int homeFd = posix::DescriptorOf(homeDirectory);
    const int flags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC;
    posix::ScopedDescriptor cache(openat(homeFd, ".cache", flags));
    if (!cache.IsValid() && errno == ENOENT && make) {
        if (mkdirat(homeFd, ".cache", S_IRWXU) != 0 && errno != EEXIST)
            return RootProblem::NotMade;
        cache.Reset(openat(homeFd, ".cache", flags));
    }
    if (!cache.IsValid())
        return WhyNotOpened(errno);
    // Whoever else could write to it could move the private root away and put their own
    // in its place.
    if (!IsUsersAlone(cache.Get())) {
        struct stat entry;
        bool others = fstat(cache.Get(), &entry) == 0 && entry.st_uid == geteuid();
        return path.Assign(cachePath.Text(), cachePath.Length())
                   ? (others ? RootProblem::OpenToOthers : RootProblem::OtherOwner)
                   : RootProblem::Unreadable;
    }
    StorageDirectory cacheDirectory;
    if (!(cacheDirectory.mState = posix::HoldOpened(cache)))
        return RootProblem::Unreadable;
    return own.OpenRoot(cacheDirectory, L"zyl-tmp", make);
}

} // namespace zyl::platform
