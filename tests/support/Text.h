#pragma once

// Text as the tests and their helper children pass it around: UTF-8 bytes from a command
// line or a file, wide text for the module.
#include <filesystem>
#include <initializer_list>
#include <string>

namespace zyltest {

// The wide text of UTF-8 bytes, as the platform layer reads them.
std::wstring FromUtf8(const std::string& text);

// The text of exactly these code units, each one wchar_t: also units that are no character
// (a lone surrogate, the stand-in for a byte that is no UTF-8).
std::wstring Units(std::initializer_list<unsigned> units);

// A file's bytes, as they are on disk; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& file);

} // namespace zyltest
