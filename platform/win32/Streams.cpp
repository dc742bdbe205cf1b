#include "zyl/platform/Streams.h"

#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace zyl::platform {

std::FILE* OpenStream(const wchar_t* path, const char* mode) noexcept {
    if (!path || !mode)
        return nullptr;
    // The runtime's own "D" makes the file delete-on-close. "N" keeps the handle from
    // every process that the host starts: an inherited marker would keep its directory
    // live, and an inherited temporary file in place, for as long as that process runs.
    wchar_t wideMode[16] = {};
    int length = 0;
    for (; mode[length]; ++length) {
        if (length >= 14)
            return nullptr;
        wideMode[length] = static_cast<wchar_t>(static_cast<unsigned char>(mode[length]));
    }
    wideMode[length] = L'N';
    std::FILE* stream = _wfopen(path, wideMode);
    // Only a file on a disk: a pipe or a device name (NUL, CON, COM1, \\.\pipe\...) opens
    // too, and has neither a position nor a size; a read from a pipe or a console waits.
    if (stream &&
        GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)))) != FILE_TYPE_DISK) {
        std::fclose(stream);
        SetLastError(ERROR_INVALID_PARAMETER);
        errno = EINVAL;
        return nullptr;
    }
    return stream;
}

bool AbsolutePath(const wchar_t* path, WideText& out) noexcept {
    if (!path || !*path)
        return false;
    DWORD needed = GetFullPathNameW(path, 0, nullptr, nullptr);
    if (needed == 0)
        return false;
    auto* buffer = static_cast<wchar_t*>(std::malloc(needed * sizeof(wchar_t)));
    if (!buffer)
        return false;
    DWORD written = GetFullPathNameW(path, needed, buffer, nullptr);
    bool ok = written != 0 && written < needed && out.Assign(buffer, written);
    std::free(buffer);
    return ok;
}

} // namespace zyl::platform
