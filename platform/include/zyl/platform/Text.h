#pragma once

#include <cstddef>

#include "zyl/platform/WideText.h"

namespace zyl::platform {

// A UTF-8 text, owned and null-terminated; its memory is the C runtime's. The platform
// layer uses no standard-library strings: it is linked into the module, whose global
// operator new is the host heap's, and a string grown inside the C++ runtime library would
// be freed to the wrong heap.
class Utf8Text {
public:
    Utf8Text() noexcept = default;
    Utf8Text(const Utf8Text&) = delete;
    Utf8Text& operator=(const Utf8Text&) = delete;
    ~Utf8Text();

    bool Assign(const char* text, std::size_t length) noexcept;
    const char* Text() const noexcept { return mText ? mText : ""; }
    std::size_t Length() const noexcept { return mLength; }
    // Room for length bytes and a terminating zero. The bytes already there are kept up to
    // the smaller length; the rest is undefined until written.
    char* Resize(std::size_t length) noexcept;

private:
    // Most paths fit here, so turning one into the system's text for a call allocates
    // nothing; a longer one goes to the C runtime's heap.
    static constexpr std::size_t kInlineBytes = 256;

    char* mText = nullptr; // mInline, a heap block, or null before the first Resize
    std::size_t mLength = 0;
    char mInline[kInlineBytes];
};

// Wide text is UTF-16 on Windows and UTF-32 on Linux. An ill-formed unit (a lone
// surrogate, a value beyond U+10FFFF) becomes U+FFFD. False only when memory runs out.
bool ToUtf8(const wchar_t* text, Utf8Text& out) noexcept;
bool FromUtf8(const char* text, std::size_t length, WideText& out) noexcept;
// The same into a caller's buffer of capacity units, the terminating zero included, for
// callers that must not allocate. False, with out holding an empty text, when it does not
// fit.
bool FromUtf8(const char* text, std::size_t length, wchar_t* out, std::size_t capacity) noexcept;

} // namespace zyl::platform
