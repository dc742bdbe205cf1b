#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zyltest {

// A name as a file system holds it, with the text that a listing gives for it: on POSIX
// the bytes map to text one to one (a byte that is no valid UTF-8, and a "\" byte, read as
// U+DC00 + byte); on Windows the text is the name itself, where Windows allows it.
struct SystemName {
    const char* label;
    std::string bytes; // POSIX: the name's bytes
    std::wstring text; // the text that the name lists as
    bool onWindows;    // whether a Windows name of this text exists (no control characters)
};

// Names that real trees carry and that break a lossy reading: bytes that are no UTF-8, "\"
// inside a name, a name beside its look-alike, a newline, the longest names. No two rows
// share a name, so one directory holds them all.
const std::vector<SystemName>& SystemNames();

// The rows whose names this platform can make: on Windows those that it allows, and under
// wine, which keeps names as UTF-8 on the Unix file system, none with a lone surrogate.
std::vector<const SystemName*> NamesThisPlatformHolds();

// The name as the standard library takes it: its bytes on POSIX, its text on Windows.
std::filesystem::path NativeName(const SystemName& name);

// Texts that no name reads as, so no operation may act on them: a surrogate other than the
// reserved units, a value past U+10FFFF (POSIX), reserved units that spell valid UTF-8.
struct UnwritableText {
    const char* label;
    std::wstring text;
};
const std::vector<UnwritableText>& UnwritableTexts();

} // namespace zyltest
