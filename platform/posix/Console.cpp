/*
 * Converts terminal text with the system byte conversions that file names also go through, and
 * asks the descriptor whether a stream is a terminal.
 */
#include "zyl/platform/Console.h"

#include <unistd.h>

namespace zyl::platform {

void UseUtf8Console() noexcept {}

bool ToTerminalBytes(const wchar_t* text, Utf8Text& out) noexcept {
    return ToSystemBytes(text, out);
}

bool FromTerminalBytes(const char* bytes, std::size_t length, WideText& out) noexcept {
    return FromSystemBytes(bytes, length, out);
}

bool IsTerminal(StandardStream stream) noexcept {
    int descriptor = stream == StandardStream::Input    ? STDIN_FILENO
                     : stream == StandardStream::Output ? STDOUT_FILENO
                                                        : STDERR_FILENO;
    // isatty gives 0 for a file, a pipe or a closed descriptor, so these all yield false.
    return isatty(descriptor) == 1;
}

} // namespace zyl::platform
