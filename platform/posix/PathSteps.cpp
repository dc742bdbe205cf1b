#include "PathSteps.h"

#include <cstring>

namespace zyl::platform::posix {

std::size_t ResolveStepsByText(char* path) noexcept {
    if (!*path)
        return 0;
    bool absolute = path[0] == '/';
    std::size_t given = std::strlen(path);
    bool trailing = path[given - 1] == '/';
    // The output never runs ahead of the input: each component that it keeps had at least
    // as many units before it in the input.
    char* out = path;
    std::size_t components = 0, unresolved = 0; // kept, and the leading ".." among them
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
        bool dot = length == 1 && in[0] == '.';
        bool dotDot = length == 2 && in[0] == '.' && in[1] == '.';
        if (dotDot && components > unresolved) {
            // Back to the "/" before the last component, or to the start.
            while (out > path && *--out != '/') {
            }
            --components;
        } else if (dotDot && absolute) {
            // At the root: stays there.
        } else if (!dot) {
            if (absolute || out > path)
                *out++ = '/';
            std::memmove(out, in, length);
            out += length;
            ++components;
            unresolved += dotDot ? 1 : 0;
        }
        in = end;
    }
    if (out == path)
        *out++ = absolute ? '/' : '.';
    if (trailing && out[-1] != '/')
        *out++ = '/';
    *out = 0;
    return static_cast<std::size_t>(out - path);
}

} // namespace zyl::platform::posix
