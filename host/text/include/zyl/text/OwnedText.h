#pragma once

#include <cstddef>

#include "zyl/text/Export.h"

namespace ZYL::Text {

// A unit of the system's own text: a byte on POSIX, where names are byte strings; a UTF-16
// unit on Windows, where they are wide.
#if defined(_WIN32)
using SystemChar = wchar_t;
#else
using SystemChar = char;
#endif

// An owned, null-terminated text that ToSystemText or ToUtf8 fills. Its units lie on the host
// heap and the destructor releases them, so it passes between a host and the library
// whatever C runtime each was built with. Moves hand the text over; no copies.
class ZYL_TEXT_API SystemText {
public:
    SystemText() noexcept = default;
    SystemText(SystemText&& other) noexcept;
    SystemText& operator=(SystemText&& other) noexcept;
    SystemText(const SystemText&) = delete;
    SystemText& operator=(const SystemText&) = delete;
    ~SystemText();

    // The units, valid until the object next changes; never null (empty before a fill).
    const SystemChar* Text() const noexcept { return mUnits ? mUnits : &mEmpty; }
    // The units before the terminating zero.
    std::size_t Length() const noexcept { return mLength; }

    // Replaces the content with the first length units of text: false, the content as it
    // was, when the host heap has no room. Used by the conversions.
    bool Assign(const SystemChar* text, std::size_t length) noexcept;

private:
    SystemChar* mUnits = nullptr;
    std::size_t mLength = 0;
    SystemChar mEmpty = 0;
};

// The same for UTF-8 bytes.
class ZYL_TEXT_API Utf8Text {
public:
    Utf8Text() noexcept = default;
    Utf8Text(Utf8Text&& other) noexcept;
    Utf8Text& operator=(Utf8Text&& other) noexcept;
    Utf8Text(const Utf8Text&) = delete;
    Utf8Text& operator=(const Utf8Text&) = delete;
    ~Utf8Text();

    const char* Text() const noexcept { return mBytes ? mBytes : &mEmpty; }
    std::size_t Length() const noexcept { return mLength; }
    bool Assign(const char* text, std::size_t length) noexcept;

private:
    char* mBytes = nullptr;
    std::size_t mLength = 0;
    char mEmpty = 0;
};

} // namespace ZYL::Text
