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

// How a listing writes its names: one a line, each ended by a NUL byte (-0), or one JSON
// document (--json).
enum class NameFormat { Lines, Nul, Json };

// The text as a JSON string, quotes included, in UTF-8. A unit that is no character (a lone
// surrogate: on POSIX the stand-in for a byte of a name that is not UTF-8, or for a "\"
// inside a name) is written as its \uXXXX escape, so a reader gets the very units back.
std::string JsonText(const std::wstring& text);

// Writes the name and the suffix ("/" for a directory) as a line, shown as Shown gives it,
// or as the bytes it has, NUL-ended, for -0.
void PrintName(const std::wstring& name, const char* suffix, NameFormat format);

} // namespace zylhost
