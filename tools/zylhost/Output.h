#pragma once

#include <string>

namespace zylhost {

// Text for the terminal and from the command line: on POSIX the bytes that the file system
// holds for a name, on Windows UTF-8. A text that no name reads as narrows as UTF-8, with
// U+FFFD for what it cannot carry.
std::string Narrow(const std::wstring& text);
std::wstring Widen(const std::string& text);

// The bytes of a name, the one form that every output mode writes: on POSIX the bytes that
// the file system holds (a "\" inside a name is the byte 0x5C, never the stand-in unit of
// the text); on Windows its UTF-8, a lone surrogate as its three-byte form (WTF-8), so that
// the name's very units come back.
std::string NameBytes(const std::wstring& text);

// Whether the bytes are valid UTF-8 throughout.
bool IsUtf8(const std::string& bytes);

// The name as a POSIX shell reads it back, as coreutils ls shows it on a terminal: bare
// when it holds only characters that no shell treats specially; '...' when it holds a
// blank or a shell character (a "'" as '\''); $'...' with C escapes when it holds a
// control character or a byte that is no UTF-8 ("\" as \\, "'" as \', a byte as \ooo).
// Empty, it is ''. With always set it is quoted even when it needs none, as messages do.
// On Windows "\" and ":" are separators and stay bare.
std::string Quoted(const std::wstring& name, bool always = false);

// A name or path in a message: always quoted, as coreutils quotes the paths in its errors.
inline std::string Shown(const std::wstring& text) {
    return Quoted(text, true);
}

// How a command writes the names it lists.
enum class NameFormat {
    Quoted,  // one a line, as Quoted gives it: the default, on a terminal and in a pipe
    Literal, // -N: one a line, as its bytes; on a terminal a control character or a
             // byte that is no UTF-8 shows as "?", as coreutils ls -N shows it
    Nul,     // -0: its bytes, each ended by a NUL byte
    Json,    // --json: in one JSON document, each name as JsonName gives it
};

// The UTF-8 text as a JSON string, quotes included; a unit that is no character (a lone
// surrogate) is written as its \uXXXX escape.
std::string JsonText(const std::wstring& text);

// A name in JSON: a string when its bytes (NameBytes) are valid UTF-8, which a reader
// encodes as UTF-8 to get the bytes back; otherwise {"bytes": BASE64} with the bytes
// themselves, as ripgrep writes a path that is no UTF-8.
std::string JsonName(const std::wstring& name);

// The bytes in standard base64, padded.
std::string Base64(const std::string& bytes);

// Writes the name and the suffix ("/" for a directory) in the format: a line for the two
// line formats, NUL-ended for -0. Not for --json, whose document the caller builds.
void PrintName(const std::wstring& name, const char* suffix, NameFormat format);

} // namespace zylhost
