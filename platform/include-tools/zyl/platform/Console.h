#pragma once

#include <cstddef>

#include "zyl/platform/Text.h"

namespace zyl::platform {

// Makes the terminal read and write UTF-8, the text that the host tool prints. Windows
// consoles otherwise show it in their own code page; POSIX terminals need nothing.
void UseUtf8Console() noexcept;

// The bytes that a terminal shows for a text and that a command line carries for it. POSIX:
// the system's bytes (ToSystemBytes), so a name prints as the file system holds it and an
// argument names the entry whose bytes it holds; false for a text that no name reads as.
// Windows: UTF-8, the console's code page after UseUtf8Console; a lone surrogate, which no
// UTF-8 can carry, prints as U+FFFD.
bool ToTerminalBytes(const wchar_t* text, Utf8Text& out) noexcept;
// The text of bytes from a terminal or a command line, the reverse of ToTerminalBytes.
// False only when memory runs out.
bool FromTerminalBytes(const char* bytes, std::size_t length, WideText& out) noexcept;

enum class StandardStream { Input, Output, Error };

// True when the stream is a terminal (a console on Windows), false for a file or a pipe.
bool IsTerminal(StandardStream stream) noexcept;

} // namespace zyl::platform
