#pragma once

#include <string>

namespace zylhost {

// Text for the terminal and from the command line: on POSIX the bytes that the file system
// holds for a name, on Windows UTF-8. A text that no name reads as narrows as UTF-8, with
// U+FFFD for what it cannot carry.
std::string Narrow(const std::wstring& text);
std::wstring Widen(const std::string& text);

// A name or path as printed on a line of its own: narrowed, with every control character
// (a newline, say) written as a C escape ("\n", "\x1B"), so that one entry stays one line.
std::string Shown(const std::wstring& text);

} // namespace zylhost
