/*
 * Opens files and normalizes paths given as wide text, leaving the system's part to the platform
 * layer. Failure comes back as a return value: 1 from ufopen, null from the other two.
 */
#include "zyl/objects/OSFiles.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "zyl/platform/PathCase.h"
#include "zyl/platform/Streams.h"

namespace ZYL::OS {

int ufopen(std::FILE** stream, const ZYL::Objects::KString& path, const char* mode) noexcept {
    if (!stream)
        return 1;
    *stream = nullptr;
    // A failed string holds empty text in place of the path it lost, so it is not opened.
    if (path.Failed())
        return 1;
    *stream = zyl::platform::OpenStream(path.ToChars(), mode);
    return *stream ? 0 : 1;
}

std::FILE* wfopen(const wchar_t* path, const wchar_t* mode) noexcept {
    if (!mode)
        return nullptr;
    char narrowMode[16] = {};
    // Stopping at 15 leaves the last zero of the array as terminator.
    for (int i = 0; mode[i] && i < 15; ++i) {
        if (mode[i] > 0x7F)
            return nullptr; // no C runtime mode letter lies outside ASCII
        narrowMode[i] = static_cast<char>(mode[i]);
    }
    return zyl::platform::OpenStream(path, narrowMode);
}

// Makes the path absolute before folding its case. The result is a malloc block that the caller
// releases with free.
wchar_t* NormalizePath(const wchar_t* path) noexcept {
    zyl::platform::WideText absolute;
    if (!path || !*path || !zyl::platform::AbsolutePath(path, absolute) ||
        !zyl::platform::FoldPathCase(absolute))
        return nullptr;
    std::size_t length = absolute.Length();
    auto* text = static_cast<wchar_t*>(std::malloc((length + 1) * sizeof(wchar_t)));
    if (!text)
        return nullptr;
    std::wmemcpy(text, absolute.Text(), length + 1);
    return text;
}

} // namespace ZYL::OS
