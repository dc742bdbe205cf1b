/*
 * Answers questions about paths with POSIX calls: attributes in the Windows manner, a file's size,
 * the running program's path and the current directory. Wide paths go through ToSystemPath before
 * a call, and bytes that the system gives back go through FromSystemBytes. Failure shows as
 * kNoAttributes or false.
 */
#include "zyl/platform/FileSystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "SystemPath.h"
#include "zyl/platform/Text.h"

namespace zyl::platform {

std::uint32_t GetAttributes(const wchar_t* path) noexcept {
    Utf8Text file;
    if (!path || !posix::ToSystemPath(path, file))
        return kNoAttributes;
    struct stat entry;
    // lstat, so that a link is reported as a link, even one whose target is gone.
    if (lstat(file.Text(), &entry) != 0)
        return kNoAttributes;
    if (S_ISLNK(entry.st_mode)) {
        // A link to a directory carries the directory bit, as a Windows directory link does.
        struct stat target;
        bool directory = stat(file.Text(), &target) == 0 && S_ISDIR(target.st_mode);
        return kAttributeReparsePoint | (directory ? kAttributeDirectory : 0);
    }
    return S_ISDIR(entry.st_mode) ? kAttributeDirectory : kAttributeNormal;
}

bool FileSize(const wchar_t* path, std::uint64_t& size) noexcept {
    Utf8Text file;
    struct stat entry;
    // stat follows links, unlike the lstat in GetAttributes: a link gives its target's size.
    if (!path || !posix::ToSystemPath(path, file) || stat(file.Text(), &entry) != 0)
        return false;
    size = static_cast<std::uint64_t>(entry.st_size);
    return true;
}

bool ExecutablePath(WideText& out) noexcept {
    for (std::size_t size = 256; size <= (1u << 16); size *= 2) {
        auto* buffer = static_cast<char*>(std::malloc(size));
        if (!buffer)
            return false;
        ssize_t length = readlink("/proc/self/exe", buffer, size);
        // readlink cuts a long path without an error and adds no terminator, so a result that
        // fills the buffer may be cut: 256 bytes read into 256 lead to another try with 512, up to
        // 65536.
        if (length >= 0 && static_cast<std::size_t>(length) < size) {
            bool ok = FromSystemBytes(buffer, static_cast<std::size_t>(length), out);
            std::free(buffer);
            return ok;
        }
        std::free(buffer);
        if (length < 0)
            return false;
    }
    return false;
}

bool AppendsSeparatorAfterSeparator() noexcept {
    return false;
}

const wchar_t* NameSeparatorAfter(const wchar_t*) noexcept {
    return L"/";
}

bool CurrentDirectory(WideText& out) noexcept {
    // glibc sizes the buffer itself when given none; it is the C runtime's to free.
    char* bytes = getcwd(nullptr, 0);
    if (!bytes)
        return false;
    bool ok = FromSystemBytes(bytes, std::strlen(bytes), out);
    std::free(bytes);
    return ok;
}

} // namespace zyl::platform
