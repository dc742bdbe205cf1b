/*
 * Sets both console code pages to UTF-8 and converts between wide text and UTF-8 without asking
 * which code page is in force.
 */
#include "zyl/platform/Console.h"

#include <windows.h>

namespace zyl::platform {

void UseUtf8Console() noexcept {
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
}

bool ToTerminalBytes(const wchar_t* text, Utf8Text& out) noexcept {
    return ToUtf8(text, out);
}

bool FromTerminalBytes(const char* bytes, std::size_t length, WideText& out) noexcept {
    return FromUtf8(bytes, length, out);
}

bool IsTerminal(StandardStream stream) noexcept {
    DWORD which = stream == StandardStream::Input    ? STD_INPUT_HANDLE
                  : stream == StandardStream::Output ? STD_OUTPUT_HANDLE
                                                     : STD_ERROR_HANDLE;
    // Only a console answers GetConsoleMode; a file or a pipe does not.
    DWORD mode = 0;
    // Without a usable standard handle the call fails too, so the answer is false.
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

} // namespace zyl::platform
