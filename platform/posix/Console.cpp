#include "zyl/platform/Console.h"

#include <unistd.h>

namespace zyl::platform {

void UseUtf8Console() noexcept {}

bool IsTerminal(StandardStream stream) noexcept {
    int descriptor = stream == StandardStream::Input    ? STDIN_FILENO
                     : stream == StandardStream::Output ? STDOUT_FILENO
                                                        : STDERR_FILENO;
    return isatty(descriptor) == 1;
}

} // namespace zyl::platform
