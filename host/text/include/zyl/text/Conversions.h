#pragma once

#include <cstddef>

#include "zyl/objects/KString.h"
#include "zyl/text/Export.h"
#include "zyl/text/OwnedText.h"

namespace ZYL::Text {

using ZYL::Objects::KString;

// The system's text and KString, both ways, by the module's own mapping, so that a name
// taken from the system and handed to the file handler names the same entry, and a name the
// handler gives back turns into the system's text of that entry.
//
// Windows: the system's text is UTF-16, KString's too: the units pass unchanged, a lone
// surrogate included. POSIX: a name is bytes, not always UTF-8. Valid UTF-8 reads as its
// characters; each byte that is no part of a valid sequence reads as the unit U+DC00 + byte
// (U+DC80..U+DCFF), and a "\" byte as U+DC5C, so that it is never read as a separator.
// Those units write back as their bytes, so system -> KString -> system gives the same bytes.
//
// Every function leaves its output as it was when it gives false. None throws.

// The KString of a null-terminated system text. False for a null text, or when the host heap
// has no room.
ZYL_TEXT_API bool FromSystemText(const SystemChar* text, KString& out) noexcept;

// The system's text of a KString: the bytes (POSIX) or units (Windows) of the entry that the
// file handler acts on for that path. POSIX reads a "\" (U+005C) that the host wrote as "/",
// as the handler does. False when the text names nothing the system can hold (POSIX: a
// surrogate other than U+DC80..U+DCFF and U+DC5C, a value past U+10FFFF, or reserved units
// that spell valid UTF-8, which would be the bytes of another name; errno is EILSEQ then), or
// when the host heap has no room. Windows never refuses a text.
ZYL_TEXT_API bool ToSystemText(const KString& text, SystemText& out) noexcept;

// The KString of UTF-8 text, null-terminated or of length bytes. False for a null text,
// for bytes that are no valid UTF-8 (an overlong form, a surrogate's encoding, a value past
// U+10FFFF, a cut sequence; errno EILSEQ), for a zero byte among the length bytes (a KString
// ends at its first zero; errno EILSEQ), or when the host heap has no room.
ZYL_TEXT_API bool FromUtf8(const char* text, KString& out) noexcept;
ZYL_TEXT_API bool FromUtf8(const char* text, std::size_t length, KString& out) noexcept;

// The UTF-8 of a KString. False for a text that is no sequence of characters (a lone
// surrogate, among them the units that stand for a POSIX name's invalid bytes, or a value
// past U+10FFFF; errno EILSEQ), or when the host heap has no room. A name that the system
// holds as bytes that are no UTF-8 has no UTF-8: print it with ToSystemText instead.
ZYL_TEXT_API bool ToUtf8(const KString& text, Utf8Text& out) noexcept;

} // namespace ZYL::Text
