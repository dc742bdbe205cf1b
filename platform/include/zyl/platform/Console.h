#pragma once

namespace zyl::platform {

// Makes the terminal read and write UTF-8, the text that the host tool prints. Windows
// consoles otherwise show it in their own code page; POSIX terminals need nothing.
void UseUtf8Console() noexcept;

enum class StandardStream { Input, Output, Error };

// True when the stream is a terminal (a console on Windows), false for a file or a pipe.
bool IsTerminal(StandardStream stream) noexcept;

} // namespace zyl::platform
