#include "zyl/platform/FileSystem.h"

#include <windows.h>

#include <cwchar>

namespace zyl::platform {

std::uint32_t GetAttributes(const wchar_t* path) noexcept {
    if (!path)
        return kNoAttributes;
    return GetFileAttributesW(path);
}

bool FileSize(const wchar_t* path, std::uint64_t& size) noexcept {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!path || !GetFileAttributesExW(path, GetFileExInfoStandard, &data))
        return false;
    size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

bool ExecutablePath(WideText& out) noexcept {
    // 260 units, the terminating zero included: a longer path arrives cut to 259 units and
    // zero-terminated, and the directory is taken from the cut text.
    wchar_t buffer[260] = {};
    GetModuleFileNameW(nullptr, buffer, 260);
    buffer[259] = 0;
    return out.Assign(buffer);
}

bool AppendsSeparatorAfterSeparator() noexcept {
    return true;
}

const wchar_t* NameSeparatorAfter(const wchar_t* directory) noexcept {
    if (!directory || std::wcsncmp(directory, L"\\\\?\\", 4) != 0)
        return L"/";
    std::size_t length = std::wcslen(directory);
    return directory[length - 1] == L'\\' ? L"" : L"\\";
}

bool CurrentDirectory(WideText& out) noexcept {
    // The platform is told 260 units. It answers the length written, without the zero, or
    // the room that it would need when the directory does not fit; the buffer is unwritten
    // then, and so on failure.
    wchar_t buffer[260];
    DWORD length = GetCurrentDirectoryW(260, buffer);
    if (length == 0 || length >= 260)
        return false;
    return out.Assign(buffer, length);
}

bool TempRoot(WideText& out) noexcept {
    // The same answers as GetCurrentDirectoryW: the length, or the room needed, or 0.
    wchar_t buffer[260];
    DWORD length = GetTempPathW(260, buffer);
    if (length == 0 || length >= 260)
        return false;
    return out.Assign(buffer, length);
}

} // namespace zyl::platform
