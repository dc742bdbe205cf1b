/*
 * Turns a path into absolute wide text: it is converted to system bytes, joined to the current
 * directory when relative, resolved in place and converted back.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "PathSteps.h"
#include "SystemPath.h"
#include "zyl/platform/Streams.h"

namespace zyl::platform {
namespace {

// The process's current directory in a buffer of the C runtime's; null when it cannot be had.
char* CurrentDirectoryBytes() {
    // The buffer doubles from 256 bytes to 1 MiB while getcwd reports ERANGE; the caller frees the
    // one returned.
    for (std::size_t size = 256; size <= (1u << 20); size *= 2) {
        auto* buffer = static_cast<char*>(std::malloc(size));
        if (!buffer)
            return nullptr;
        if (getcwd(buffer, size))
            return buffer;
        std::free(buffer);
        if (errno != ERANGE)
            return nullptr;
    }
    return nullptr;
}

} // namespace

bool AbsolutePath(const wchar_t* path, WideText& out) noexcept {
    if (!path || !*path)
        return false;
    Utf8Text given;
    if (!posix::ToSystemPath(path, given))
        return false;
    const char* text = given.Text();
    std::size_t length = given.Length();

    char* cwd = nullptr;
    std::size_t cwdLength = 0;
    if (text[0] != '/') {
        cwd = CurrentDirectoryBytes();
        if (!cwd)
            return false;
        cwdLength = std::strlen(cwd);
    }
    Utf8Text joined;
    // For "/a" and "b" this is 2 + 1 + 1 + 1 = 5 bytes, "/a/b" and its zero.
    char* bytes = joined.Resize(cwdLength + 1 + length + 1);
    if (!bytes) {
        // Null for an absolute path, which free ignores.
        std::free(cwd);
        return false;
    }
    std::size_t at = 0;
    if (cwd) {
        std::memcpy(bytes, cwd, cwdLength);
        at = cwdLength;
        bytes[at++] = '/';
        std::free(cwd);
    }
    // The extra byte copies the terminating zero, since ResolveStepsByText is given no length.
    std::memcpy(bytes + at, text, length + 1);
    std::size_t resolved = posix::ResolveStepsByText(bytes);
    return FromSystemBytes(bytes, resolved, out);
}

} // namespace zyl::platform
