#include "zyl/platform/Console.h"

namespace zyl::platform {

void UseUtf8Console() noexcept {}

bool ToTerminalBytes(const wchar_t* text, Utf8Text& out) noexcept {
    return ToSystemBytes(text, out);
}

bool FromTerminalBytes(const char* bytes, std::size_t length, WideText& out) noexcept {
    return FromSystemBytes(bytes, length, out);
}

} // namespace zyl::platform
