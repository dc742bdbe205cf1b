#include "zyl/platform/Text.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <type_traits>

#include "common/GrowingArray.h"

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

constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes one valid UTF-8 sequence at p (n bytes left) and advances past it; kInvalid, with
// p where it was, when the bytes there are not one.
char32_t DecodeUtf8(const unsigned char*& p, std::size_t n) noexcept {
    unsigned char lead = *p;
    int extra = lead < 0x80   ? 0
                : lead < 0xC2 ? -1
                : lead < 0xE0 ? 1
                : lead < 0xF0 ? 2
                : lead < 0xF5 ? 3
                              : -1;
    if (extra < 0 || static_cast<std::size_t>(extra) >= n)
        return kInvalid;
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return kInvalid;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kInvalid;
    p += extra + 1;
    return cp;
}

// The reserved units stand for single bytes as U+DC00 + byte: lone low surrogates, which no
// valid UTF-8 reads as and no well-formed text holds, so a name of the system's can never
// collide with a text of characters. U+DC80..U+DCFF for the bytes 0x80..0xFF are the units
// that other systems reserve for the same purpose (Python's "surrogateescape"), so a name
// reads alike in both; "\" joins them as U+DC5C by the same rule.
constexpr char32_t kByteUnitBase = 0xDC00;
constexpr char32_t kBackslashUnit = kByteUnitBase + '\\';

// The byte that a reserved unit stands for; -1 for any other unit.
int ReservedByte(char32_t unit) noexcept {
    if ((unit >= kByteUnitBase + 0x80 && unit <= kByteUnitBase + 0xFF) || unit == kBackslashUnit)
        return static_cast<int>(unit - kByteUnitBase);
    return -1;
}

// How bytes that are no valid UTF-8 read: as U+FFFD for text, as reserved units for the
// system's bytes; or not at all, for text that must be valid.
enum class Malformed { Replaced, Reserved, Refused };

constexpr std::size_t kDoesNotFit = static_cast<std::size_t>(-1);
constexpr std::size_t kMalformedInput = static_cast<std::size_t>(-2);

// Decodes UTF-8 into out, zero-terminated; the units written, the zero not counted, or
// kDoesNotFit when capacity units (the zero included) cannot hold them, or kMalformedInput
// when bytes that are no valid UTF-8 are refused.
template <Malformed kMalformed>
std::size_t DecodeInto(const char* text, std::size_t length, wchar_t* out,
                       std::size_t capacity) noexcept {
    constexpr bool kReserved = kMalformed == Malformed::Reserved;
    std::size_t count = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + length;
    while (p < end) {
        if (*p < 0x80) { // most names are ASCII: one byte, one unit
            if (count + 1 >= capacity)
                return kDoesNotFit;
            out[count++] = kReserved && *p == '\\' ? static_cast<wchar_t>(kBackslashUnit)
                                                   : static_cast<wchar_t>(*p);
            ++p;
            continue;
        }
        char32_t cp = DecodeUtf8(p, static_cast<std::size_t>(end - p));
        if (cp == kInvalid && kMalformed == Malformed::Refused)
            return kMalformedInput;
        if (cp == kInvalid)
            cp = kReserved ? kByteUnitBase + *p++ : (++p, kReplacement);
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

template <Malformed kMalformed>
bool DecodeIntoBuffer(const char* text, std::size_t length, wchar_t* out,
                      std::size_t capacity) noexcept {
    std::size_t count = DecodeInto<kMalformed>(text, length, out, capacity);
    if (count == kDoesNotFit || count == kMalformedInput) {
        if (capacity)
            out[0] = 0;
        return false;
    }
    return true;
}

template <Malformed kMalformed>
bool DecodeIntoText(const char* text, std::size_t length, WideText& out) noexcept {
    // Each byte gives at most one unit, or two UTF-16 units for a four-byte sequence.
    std::size_t capacity = length + 1;
    auto* units = static_cast<wchar_t*>(std::malloc(capacity * sizeof(wchar_t)));
    if (!units)
        return false;
    std::size_t count = DecodeInto<kMalformed>(text, length, units, capacity);
    bool ok = count != kDoesNotFit && count != kMalformedInput && out.Assign(units, count);
    std::free(units);
    return ok;
}

// ASCII text (most paths) is one byte a unit: checked, then narrowed, in two loops without
// an early exit, which an optimising compiler turns into vector code.
bool IsAscii(const wchar_t* text, std::size_t units) noexcept {
    std::make_unsigned_t<wchar_t> seen = 0;
    for (std::size_t i = 0; i < units; ++i)
        seen |= static_cast<std::make_unsigned_t<wchar_t>>(text[i]);
    return seen < 0x80;
}

bool NarrowAscii(const wchar_t* text, std::size_t units, Utf8Text& out) noexcept {
    char* bytes = out.Resize(units);
    if (!bytes)
        return false;
    for (std::size_t i = 0; i < units; ++i)
        bytes[i] = static_cast<char>(text[i]);
    return true;
}

// Reads one code point, or one reserved unit as it stands, from wide text and advances past
// it; kInvalid for a unit that is neither.
char32_t NextSystemUnit(const wchar_t*& p) noexcept {
    char32_t unit = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(*p++));
    if (unit >= 0xD800 && unit <= 0xDFFF) {
        if (kWideIsUtf16 && unit <= 0xDBFF) {
            char32_t low = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(*p));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                ++p;
                return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            }
        }
        return ReservedByte(unit) >= 0 ? unit : kInvalid;
    }
    return unit > 0x10FFFF ? kInvalid : unit;
}

// Whether the reserved unit's byte, a lead byte, and the reserved units that follow it at
// next spell a valid UTF-8 sequence. Only reserved units can continue one: a character's
// own bytes start with ASCII or a lead byte.
bool SpellsValidSequence(unsigned char lead, const wchar_t* next) noexcept {
    unsigned char bytes[4] = {lead};
    std::size_t count = 1;
    for (; count < 4; ++count) {
        int byte = ReservedByte(
            static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(next[count - 1])));
        if (byte < 0x80)
            break;
        bytes[count] = static_cast<unsigned char>(byte);
    }
    const unsigned char* p = bytes;
    return DecodeUtf8(p, count) != kInvalid;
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
        mRoom = 0;
    } else {
        // A heap block grows geometrically, so that a text lengthened step by step moves
        // seldom; the inline bytes are copied over when the text first leaves them.
        bool onHeap = mText && mText != mInline;
        bytes = onHeap ? mText : nullptr;
        std::size_t room = onHeap ? mRoom : 0;
        if (length + 1 == 0 || !GrowBlock(bytes, room, length + 1, 0))
            return nullptr;
        if (!onHeap && kept)
            std::memcpy(bytes, mText, kept);
        mRoom = room;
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

namespace {

// UTF-8 of the text; a lone surrogate or a value past U+10FFFF becomes U+FFFD, or with strict
// set makes the result false.
bool EncodeText(const wchar_t* text, Utf8Text& out, bool strict) noexcept {
    if (!text)
        text = L"";
    std::size_t units = std::wcslen(text);
    if (IsAscii(text, units))
        return NarrowAscii(text, units, out);
    char* bytes = out.Resize(units * 4); // a unit never needs more than four bytes
    if (!bytes)
        return false;
    std::size_t length = 0;
    for (const wchar_t* p = text; *p;) {
        // A unit that NextCodePoint replaces is a lone surrogate or out of range; a real
        // U+FFFD in the text is kept.
        bool replacement =
            static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(*p)) == kReplacement;
        char32_t cp = NextCodePoint(p);
        if (strict && cp == kReplacement && !replacement)
            return false;
        length += EncodeUtf8(cp, bytes + length);
    }
    return out.Resize(length) != nullptr;
}

} // namespace

bool ToUtf8(const wchar_t* text, Utf8Text& out) noexcept {
    return EncodeText(text, out, false);
}

bool ToValidUtf8(const wchar_t* text, Utf8Text& out) noexcept {
    return EncodeText(text, out, true);
}

bool FromValidUtf8(const char* text, std::size_t length, WideText& out) noexcept {
    return DecodeIntoText<Malformed::Refused>(text, length, out);
}

bool FromUtf8(const char* text, std::size_t length, wchar_t* out, std::size_t capacity) noexcept {
    return DecodeIntoBuffer<Malformed::Replaced>(text, length, out, capacity);
}

bool FromUtf8(const char* text, std::size_t length, WideText& out) noexcept {
    return DecodeIntoText<Malformed::Replaced>(text, length, out);
}

bool FromSystemBytes(const char* bytes, std::size_t length, wchar_t* out,
                     std::size_t capacity) noexcept {
    return DecodeIntoBuffer<Malformed::Reserved>(bytes, length, out, capacity);
}

bool FromSystemBytes(const char* bytes, std::size_t length, WideText& out) noexcept {
    return DecodeIntoText<Malformed::Reserved>(bytes, length, out);
}

bool ToSystemBytes(const wchar_t* text, Utf8Text& out, HostBackslash backslash) noexcept {
    if (!text)
        text = L"";
    std::size_t units = std::wcslen(text);
    bool separators = backslash == HostBackslash::Separator;
    if (IsAscii(text, units)) {
        if (!NarrowAscii(text, units, out))
            return false;
        // ASCII holds no reserved unit, so every "\" here is the host's.
        if (separators)
            for (char* p = out.Resize(units); (p = std::strchr(p, '\\')) != nullptr; ++p)
                *p = '/';
        return true;
    }
    char* bytes = out.Resize(units * 4); // a unit never needs more than four bytes
    if (!bytes)
        return false;
    std::size_t length = 0;
    for (const wchar_t* p = text; *p;) {
        char32_t cp = NextSystemUnit(p);
        if (cp == kInvalid)
            return false;
        int reserved = ReservedByte(cp);
        if (reserved >= 0) {
            if (reserved >= 0xC2 && SpellsValidSequence(static_cast<unsigned char>(reserved), p))
                return false;
            bytes[length++] = static_cast<char>(reserved);
        } else if (cp == '\\' && separators) {
            bytes[length++] = '/';
        } else {
            length += EncodeUtf8(cp, bytes + length);
        }
    }
    return out.Resize(length) != nullptr;
}

std::size_t SystemUnitLength(const char* bytes) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    if (*p < 0x80)
        return *p ? 1 : 0;
    const unsigned char* start = p;
    // A sequence is at most four bytes; the terminating zero ends a shorter rest.
    std::size_t left = 1;
    while (left < 4 && p[left])
        ++left;
    return DecodeUtf8(p, left) == kInvalid ? 1 : static_cast<std::size_t>(p - start);
}

} // namespace zyl::platform
