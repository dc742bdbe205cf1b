#include "zyl/text/Conversions.h"

#include <cstring>
#include <cwchar>

#include "zyl/platform/FailureCode.h"
#include "zyl/platform/Text.h"

namespace ZYL::Text {
namespace {

namespace platform = zyl::platform;

// Sets out to the wide text, leaving it as it was when the host heap has no room.
bool AssignKString(const wchar_t* text, KString& out) noexcept {
    KString converted(text);
    if (converted.Failed())
        return false;
    out.Swap(converted);
    return true;
}

bool FromUtf8Bytes(const char* text, std::size_t length, KString& out) noexcept {
    if (!text) {
        platform::Refuse(platform::Refusal::InvalidArgument);
        return false;
    }
    platform::WideText wide;
    if (std::memchr(text, 0, length) != nullptr || !platform::FromValidUtf8(text, length, wide)) {
        platform::Refuse(platform::Refusal::UnwritableName);
        return false;
    }
    return AssignKString(wide.Text(), out);
}

} // namespace

bool FromSystemText(const SystemChar* text, KString& out) noexcept {
    if (!text) {
        platform::Refuse(platform::Refusal::InvalidArgument);
        return false;
    }
#if defined(_WIN32)
    return AssignKString(text, out);
#else
    platform::WideText wide;
    return platform::FromSystemBytes(text, std::strlen(text), wide) &&
           AssignKString(wide.Text(), out);
#endif
}

bool ToSystemText(const KString& text, SystemText& out) noexcept {
#if defined(_WIN32)
    return out.Assign(text.ToChars(), static_cast<std::size_t>(text.GetLen()));
#else
    platform::Utf8Text bytes;
    if (!platform::ToSystemBytes(text.ToChars(), bytes, platform::HostBackslash::Separator)) {
        // Memory aside, the one reason is a text that the system cannot hold.
        platform::Refuse(platform::Refusal::UnwritableName);
        return false;
    }
    return out.Assign(bytes.Text(), bytes.Length());
#endif
}

bool FromUtf8(const char* text, KString& out) noexcept {
    return FromUtf8Bytes(text, text ? std::strlen(text) : 0, out);
}

bool FromUtf8(const char* text, std::size_t length, KString& out) noexcept {
    return FromUtf8Bytes(text, length, out);
}

bool ToUtf8(const KString& text, Utf8Text& out) noexcept {
    platform::Utf8Text bytes;
    if (!platform::ToValidUtf8(text.ToChars(), bytes)) {
        platform::Refuse(platform::Refusal::UnwritableName);
        return false;
    }
    return out.Assign(bytes.Text(), bytes.Length());
}

} // namespace ZYL::Text
