#include "zyl/platform/TempStorage.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>

#include "Handles.h"
#include "StorageDirectoryState.h"
#include "SystemPath.h"

namespace zyl::platform {

int CurrentProcessId() noexcept {
    return static_cast<int>(getpid());
}

std::int64_t CalendarTimeSeconds() noexcept {
    return static_cast<std::int64_t>(std::time(nullptr));
}

const wchar_t* SweepRootFromTempRoot() noexcept {
    return L"zyl/";
}

std::size_t TempFileDirectoryLimit() noexcept {
    return PATH_MAX - 14;
}

namespace {

// The wide path of a made file: the directory as given, a separator when it has none at its
// end, then the name. False when memory runs out.
bool JoinName(const wchar_t* directory, bool separated, const wchar_t* prefix, unsigned number,
              WideText& path) {
    std::size_t room = std::wcslen(directory) + std::wcslen(prefix) + 16;
    auto* units = static_cast<wchar_t*>(std::malloc(room * sizeof(wchar_t)));
    if (!units)
        return false;
    int length = std::swprintf(units, room, L"%ls%ls%ls%X.TMP", directory, separated ? L"" : L"/",
                               prefix, number);
    bool ok = length > 0 && path.Assign(units, static_cast<std::size_t>(length));
    std::free(units);
    return ok;
}

} // namespace

bool CreateTempFile(const wchar_t* directory, const wchar_t* prefix, WideText& path) noexcept {
    StorageDirectory opened;
    return directory && std::wcslen(directory) <= TempFileDirectoryLimit() &&
           opened.OpenTempRoot(directory) && opened.CreateTempFile(directory, prefix, path);
}

bool StorageDirectory::CreateTempFile(const wchar_t* shownDirectory, const wchar_t* prefix,
                                      WideText& path) const noexcept {
    if (!IsOpen() || !shownDirectory || !prefix)
        return false;
    std::size_t directoryLength = std::wcslen(shownDirectory);
    if (directoryLength > TempFileDirectoryLimit())
        return false;
    Utf8Text prefixBytes;
    // As the host wrote it, so that the name made is the one that the path given back reads.
    if (!posix::ToSystemPath(prefix, prefixBytes))
        return false;
    bool separated = directoryLength == 0 || shownDirectory[directoryLength - 1] == L'/' ||
                     shownDirectory[directoryLength - 1] == L'\\';

    // The prefix, at most four hexadecimal digits and ".TMP", made in the open directory.
    Utf8Text file;
    std::size_t room = prefixBytes.Length() + 4 + 4;
    char* bytes = file.Resize(room);
    if (!bytes)
        return false;
    int directory = mState->directory.Get();
    // The first number is where the clock points, as Win32's is, so that a directory with
    // many files is not probed from 1 each time, mixed with a local's address, which the
    // process's layout randomises, to set processes apart without a call; later ones go on
    // from the last name made here. O_EXCL makes the choice safe.
    unsigned start = mState->lastNumber;
    if (start == 0) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        start = static_cast<unsigned>(now.tv_nsec) ^
                static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(&now) >> 4);
    }
    for (unsigned step = 0; step < 0xFFFF; ++step) {
        unsigned number = (start + step) % 0xFFFF + 1; // 1 .. 0xFFFF: Win32 never uses 0
        std::snprintf(bytes, room + 1, "%s%X.TMP", prefixBytes.Text(), number);
        posix::ScopedDescriptor made(
            openat(directory, bytes, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!made.IsValid()) {
            if (errno == EEXIST)
                continue;
            return false; // a missing directory, no permission: no number helps
        }
        if (JoinName(shownDirectory, separated, prefix, number, path)) {
            mState->lastNumber = number;
            return true;
        }
        unlinkat(directory, bytes, 0); // the caller cannot learn the name: take the file back
        return false;
    }
    return false;
}

} // namespace zyl::platform
