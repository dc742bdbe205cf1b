#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "SystemPath.h"
#include "zyl/platform/Streams.h"

namespace zyl::platform {
namespace {

// The process's current directory in a buffer of the C runtime's; null when it cannot be had.
char* CurrentDirectoryBytes() {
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

// Resolves "." and ".." steps and runs of "/" in an absolute path, in place, by the text
// alone: ".." at the root stays at the root, as Windows resolves it.
void ResolveSteps(char* path) {
    char* out = path; // path[0] is "/"
    const char* in = path;
    while (*in) {
        while (*in == '/')
            ++in;
        const char* end = in;
        while (*end && *end != '/')
            ++end;
        std::size_t length = static_cast<std::size_t>(end - in);
        if (length == 0)
            break;
        if (length == 1 && in[0] == '.') {
            // nothing
        } else if (length == 2 && in[0] == '.' && in[1] == '.') {
            while (out > path && *--out != '/') {
            }
        } else {
            *out++ = '/';
            std::memmove(out, in, length);
            out += length;
        }
        in = end;
    }
    if (out == path)
        *out++ = '/';
    // A final separator that the caller wrote stays: "dir/" names the directory.
    *out = 0;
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
    bool trailing = text[length - 1] == '/';

    char* cwd = nullptr;
    std::size_t cwdLength = 0;
    if (text[0] != '/') {
        cwd = CurrentDirectoryBytes();
        if (!cwd)
            return false;
        cwdLength = std::strlen(cwd);
    }
    Utf8Text joined;
    char* bytes = joined.Resize(cwdLength + 1 + length + 1);
    if (!bytes) {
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
    std::memcpy(bytes + at, text, length + 1);
    ResolveSteps(bytes);
    std::size_t resolved = std::strlen(bytes);
    if (trailing && bytes[resolved - 1] != '/') {
        bytes[resolved++] = '/';
        bytes[resolved] = 0;
    }
    return FromSystemBytes(bytes, resolved, out);
}

} // namespace zyl::platform
