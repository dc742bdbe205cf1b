#include "zyl/platform/Text.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <type_traits>

namespace zyl::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr bool kWideIsUtf16 = sizeof(wchar_t) == 2;

// Reads one code point from wide text and advances past it.
char32_t NextCodePoint(const wchar_t*& p) noexcept {
    char32_t unit = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(*p++));
    if (kWideIsUtf16 && unit >= 0xD800 && unit <= 0xDFFF) {
        char32_t low = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(*p));
        if (unit <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF) {
            ++p;
            return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        return kReplacement;
    }
    if (unit > 0x10FFFF || (unit >= 0xD800 && unit <= 0xDFFF))
        return kReplacement;
    return unit;
}

std::size_t EncodeUtf8(char32_t cp, char* out) noexcept {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

// Decodes one UTF-8 sequence at p (n bytes left); a malformed one yields U+FFFD and one byte.
char32_t DecodeUtf8(const unsigned char*& p, std::size_t n) noexcept {
    unsigned char lead = *p;
    int extra = lead < 0x80   ? 0
                : lead < 0xC2 ? -1
                : lead < 0xE0 ? 1
                : lead < 0xF0 ? 2
                : lead < 0xF5 ? 3
                              : -1;
    if (extra < 0 || static_cast<std::size_t>(extra) >= n) {
        ++p;
        return kReplacement;
    }
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            ++p;
            return kReplacement;
        }
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++p;
        return kReplacement;
    }
    p += extra + 1;
    return cp;
}

constexpr std::size_t kDoesNotFit = static_cast<std::size_t>(-1);

// Decodes UTF-8 into out, zero-terminated; the units written, the zero not counted, or
// kDoesNotFit when capacity units (the zero included) cannot hold them.
std::size_t DecodeInto(const char* text, std::size_t length, wchar_t* out,
                       std::size_t capacity) noexcept {
    std::size_t count = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + length;
    while (p < end) {
        if (*p < 0x80) { // most names are ASCII: one byte, one unit
            if (count + 1 >= capacity)
                return kDoesNotFit;
            out[count++] = static_cast<wchar_t>(*p++);
            continue;
        }
        char32_t cp = DecodeUtf8(p, static_cast<std::size_t>(end - p));
        std::size_t units = kWideIsUtf16 && cp >= 0x10000 ? 2 : 1;
        if (count + units >= capacity)
            return kDoesNotFit;
        if (units == 2) {
            out[count++] = static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
            out[count++] = static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out[count++] = static_cast<wchar_t>(cp);
        }
    }
    if (count >= capacity)
        return kDoesNotFit;
    out[count] = 0;
    return count;
}

} // namespace

Utf8Text::~Utf8Text() {
    if (mText != mInline)
        std::free(mText);
}

char* Utf8Text::Resize(std::size_t length) noexcept {
    std::size_t kept = mText ? (length < mLength ? length : mLength) : 0;
    char* bytes;
    if (length < kInlineBytes) {
        bytes = mInline;
        if (mText && mText != mInline) {
            std::memcpy(bytes, mText, kept);
            std::free(mText);
        }
    } else if (mText && mText != mInline) {
        bytes = static_cast<char*>(std::realloc(mText, length + 1));
        if (!bytes)
            return nullptr;
    } else {
        bytes = static_cast<char*>(std::malloc(length + 1));
        if (!bytes)
            return nullptr;
        if (kept)
            std::memcpy(bytes, mText, kept);
    }
    bytes[length] = 0;
    mText = bytes;
    mLength = length;
    return bytes;
}

bool Utf8Text::Assign(const char* text, std::size_t length) noexcept {
    char* bytes = Resize(length);
    if (!bytes)
        return false;
    if (length)
        std::memcpy(bytes, text, length);
    return true;
}

bool ToUtf8(const wchar_t* text, Utf8Text& out) noexcept {
    if (!text)
        text = L"";
    std::size_t units = std::wcslen(text);
    // ASCII text (most paths) is one byte a unit: checked, then narrowed, in two loops
    // without an early exit, which an optimising compiler turns into vector code.
    std::make_unsigned_t<wchar_t> seen = 0;
    for (std::size_t i = 0; i < units; ++i)
        seen |= static_cast<std::make_unsigned_t<wchar_t>>(text[i]);
    if (seen < 0x80) {
        char* bytes = out.Resize(units);
        if (!bytes)
            return false;
        for (std::size_t i = 0; i < units; ++i)
            bytes[i] = static_cast<char>(text[i]);
        return true;
    }
    char* bytes = out.Resize(units * 4); // a unit never needs more than four bytes
    if (!bytes)
        return false;
    std::size_t length = 0;
    for (const wchar_t* p = text; *p;)
        length += EncodeUtf8(NextCodePoint(p), bytes + length);
    return out.Resize(length) != nullptr;
}

bool FromUtf8(const char* text, std::size_t length, wchar_t* out, std::size_t capacity) noexcept {
    std::size_t count = DecodeInto(text, length, out, capacity);
    if (count == kDoesNotFit) {
        if (capacity)
            out[0] = 0;
        return false;
    }
    return true;
}

bool FromUtf8(const char* text, std::size_t length, WideText& out) noexcept {
    // Each byte gives at most one unit, or two UTF-16 units for a four-byte sequence.
    std::size_t capacity = length + 1;
    auto* units = static_cast<wchar_t*>(std::malloc(capacity * sizeof(wchar_t)));
    if (!units)
        return false;
    std::size_t count = DecodeInto(text, length, units, capacity);
    bool ok = count != kDoesNotFit && out.Assign(units, count);
    std::free(units);
    return ok;
}

} // namespace zyl::platform
