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

} // namespace zyl::platform
