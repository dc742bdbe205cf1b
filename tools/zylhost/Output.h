#pragma once

#include <string>

namespace zylhost {

// Text for the terminal: UTF-8.
std::string Narrow(const std::wstring& text);
std::wstring Widen(const std::string& text);

// How a listing writes its names: one a line, each ended by a NUL byte (-0), or one JSON
// document (--json).
enum class NameFormat { Lines, Nul, Json };

// The text as a JSON string, quotes included, in UTF-8. A unit that is no character (a lone
// surrogate: on POSIX the stand-in for a byte of a name that is not UTF-8, or for a "\"
// inside a name) is written as its \uXXXX escape, so a reader gets the very units back.
std::string JsonText(const std::wstring& text);

// The name as a line of a listing shows it. On a terminal a name that holds control
// characters, or units that are no characters, is written as $'...' with escapes (what a
// POSIX shell reads back as the same name), so a newline cannot pass for two entries; to a
// file or a pipe the name goes as it is.
std::string ShownName(const std::wstring& name);

// Writes the name and the suffix ("/" for a directory) as a line, or NUL-ended for -0.
void PrintName(const std::wstring& name, const char* suffix, NameFormat format);

} // namespace zylhost
