#pragma once

#include <cstddef>

#include "zyl/platform/WideText.h"

namespace zyl::platform {

// A byte text, owned and null-terminated: UTF-8, or a path in the system's bytes; its memory
// is the C runtime's. The platform layer uses no standard-library strings: it is linked into
// the module, whose global operator new is the host heap's, and a string grown inside the
// C++ runtime library would be freed to the wrong heap.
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
    std::size_t mRoom = 0; // of the heap block, when mText is one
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
// The same for text that must be well formed: false for an ill-formed unit
// or bytes that are no valid UTF-8, instead of writing U+FFFD; false also when memory runs
// out.
bool ToValidUtf8(const wchar_t* text, Utf8Text& out) noexcept;
bool FromValidUtf8(const char* text, std::size_t length, WideText& out) noexcept;

// The one mapping between the bytes that a POSIX file system holds and text, lossless both
// ways for every byte string. Valid UTF-8 reads as its characters. Each byte that is not
// part of a valid sequence reads as the unit U+DC00 + byte (U+DC80..U+DCFF), and a "\" byte
// as U+DC5C: inside a name the system holds "\" as an ordinary byte, while a "\" (U+005C)
// in a host's text is a separator. Those units write back as their bytes.
//
// The text of the system's bytes; false only when memory runs out.
bool FromSystemBytes(const char* bytes, std::size_t length, WideText& out) noexcept;
// The same into a caller's buffer of capacity units, the terminating zero included; a byte
// never gives more than one unit there (on Windows, a four-byte sequence gives two). False,
// with out holding an empty text, when it does not fit.
bool FromSystemBytes(const char* bytes, std::size_t length, wchar_t* out,
                     std::size_t capacity) noexcept;

// What a "\" (U+005C) of the text becomes: kept as the byte, or "/" for a path that the
// host wrote, where both separators are alike.
enum class HostBackslash { Kept, Separator };

// The system's bytes of a text. False, with nothing to act on, when the text cannot be
// written: a surrogate other than the reserved units, a value beyond U+10FFFF, or reserved
// units that spell a valid UTF-8 sequence (their bytes would read back as another text, so
// acting on them would act on another name). False also when memory runs out.
bool ToSystemBytes(const wchar_t* text, Utf8Text& out,
                   HostBackslash backslash = HostBackslash::Kept) noexcept;

// The number of bytes of the one unit that starts at bytes, a null-terminated text in the
// system's bytes: a valid UTF-8 sequence, or a single byte that is not part of one. 0 at
// the end.
std::size_t SystemUnitLength(const char* bytes) noexcept;

} // namespace zyl::platform
