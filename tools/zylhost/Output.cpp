#include "Output.h"

#include <cstdio>

#include "zyl/platform/Console.h"
#include "zyl/platform/Text.h"

namespace zylhost {
namespace {

// The text's code points, with each lone surrogate handed on as itself; wide text is UTF-16
// on Windows, UTF-32 on Linux.
template <typename Visit> void ForEachCodePoint(const std::wstring& text, Visit visit) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t unit = static_cast<char32_t>(text[i]);
        // Pairs are joined only where wchar_t has two bytes. For example, D83D DE00 gives 0x10000
        // + (0x3D << 10) + 0x200 = 0x1F600. The bound on i keeps a high surrogate at the end of
        // the text from reading past it.
        if (sizeof(wchar_t) == 2 && unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size()) {
            char32_t low = static_cast<char32_t>(text[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                visit(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        visit(unit > 0x10FFFF ? char32_t{0xFFFD} : unit);
    }
}

bool IsSurrogate(char32_t point) {
    return point >= 0xD800 && point < 0xE000;
}

// Expects a point up to 0x10FFFF that is no surrogate, which JsonText filters out first. U+20AC
// takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

void AppendEscape(std::string& out, const char* format, unsigned value) {
    char escape[16];
    std::snprintf(escape, sizeof escape, format, value);
    out += escape;
}

} // namespace

// Tries the terminal's bytes first and UTF-8 second; if both fail the result is empty. Both get a
// C string, so text ends at an embedded NUL.
std::string Narrow(const std::wstring& text) {
    zyl::platform::Utf8Text bytes;
    if (zyl::platform::ToTerminalBytes(text.c_str(), bytes) ||
        zyl::platform::ToUtf8(text.c_str(), bytes))
        return std::string(bytes.Text(), bytes.Length());
    return std::string();
}

// The length is passed along, so the input may hold NUL bytes. A failed conversion gives the same
// empty text as empty input.
std::wstring Widen(const std::string& text) {
    zyl::platform::WideText units;
    return zyl::platform::FromTerminalBytes(text.data(), text.size(), units)
               ? std::wstring(units.Text(), units.Length())
               : std::wstring();
}

namespace {

// The length of the valid UTF-8 sequence that starts at the byte, or 0 when none starts
// there (a stray continuation byte, an overlong form, a surrogate, a value past U+10FFFF,
// a sequence cut short); point gets its code point.
std::size_t Utf8Sequence(const std::string& bytes, std::size_t at, char32_t& point) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    unsigned lead = byte(at);
    if (lead < 0x80) {
        point = lead;
        return 1;
    }
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || at + length > bytes.size())
        return 0;
    point = lead & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        point = (point << 6) | (byte(at + i) & 0x3F);
    }
    static const char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < kSmallest[length] || point > 0x10FFFF || IsSurrogate(point))
        return 0;
    return length;
}

// A character that a terminal would act on rather than show: C0 and C1 controls, DEL.
bool IsControl(char32_t point) {
    return point < 0x20 || (point >= 0x7F && point < 0xA0);
}

// Characters that no POSIX shell gives a meaning to, anywhere in a word; "#" and "~" only
// after its start. On Windows "\" and ":" join the paths' parts.
bool IsShellSafe(char byte, bool first) {
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= '0' && byte <= '9'))
        return true;
    switch (byte) {
    case '%':
    case '+':
    case ',':
    case '-':
    case '.':
    case '/':
    case ':':
    case '=':
    case '@':
    case '_':
        return true;
    case '#':
    case '~':
        return !first;
#if defined(_WIN32)
    case '\\':
        return true;
#endif
    default:
        return false;
    }
}

void AppendOctal(std::string& out, unsigned char byte) {
    AppendEscape(out, "\\%03o", byte);
}

// The body of $'...': every byte that is no printable character as a C escape.
std::string EscapedBody(const std::string& bytes) {
    std::string out;
    for (std::size_t at = 0; at < bytes.size();) {
        char32_t point = 0;
        std::size_t length = Utf8Sequence(bytes, at, point);
        if (length == 0 || (length > 1 && IsControl(point))) {
            for (std::size_t i = 0; i < (length ? length : 1); ++i)
                AppendOctal(out, static_cast<unsigned char>(bytes[at + i]));
            at += length ? length : 1;
            continue;
        }
        if (length > 1) {
            out.append(bytes, at, length);
            at += length;
            continue;
        }
        char byte = bytes[at++];
        switch (byte) {
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\v':
            out += "\\v";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\'':
            out += "\\'";
            break;
        default:
            if (IsControl(static_cast<unsigned char>(byte)))
                AppendOctal(out, static_cast<unsigned char>(byte));
            else
                out += byte;
        }
    }
    return out;
}

// The two-character escape that JSON has for a quote, a backslash, a newline, a return and a
// tab; null for any other code point.
const char* JsonShortEscape(char32_t point) {
    switch (point) {
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default:
        return nullptr;
    }
}

// The bytes as JSON string, valid UTF-8 as they are with what JSON must escape escaped.
std::string JsonUtf8(const std::string& bytes) {
    std::string out = "\"";
    for (char byte : bytes) {
        auto value = static_cast<unsigned char>(byte);
        if (const char* escape = JsonShortEscape(value))
            out += escape;
        else if (value < 0x20 || value == 0x7F)
            AppendEscape(out, "\\u%04X", value);
        else
            out += byte;
    }
    return out + "\"";
}

} // namespace

std::string NameBytes(const std::wstring& text) {
#if !defined(_WIN32)
    zyl::platform::Utf8Text bytes;
    if (zyl::platform::ToTerminalBytes(text.c_str(), bytes))
        return std::string(bytes.Text(), bytes.Length());
#endif
    // Windows, or a text that no POSIX name reads as: its code points, each lone surrogate
    // as its own three bytes.
    std::string out;
    ForEachCodePoint(text, [&](char32_t point) { AppendUtf8(out, point); });
    return out;
}

bool IsUtf8(const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        char32_t point = 0;
        std::size_t length = Utf8Sequence(bytes, at, point);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string Quoted(const std::wstring& name, bool always) {
    std::string bytes = NameBytes(name);
    bool quote = always || bytes.empty(), escape = false;
    for (std::size_t at = 0; at < bytes.size() && !escape;) {
        char32_t point = 0;
        std::size_t length = Utf8Sequence(bytes, at, point);
        if (length == 0 || IsControl(point))
            escape = true;
        else if (length == 1 && !IsShellSafe(bytes[at], at == 0))
            quote = true;
        at += length ? length : 1;
    }
    if (escape)
        return "$'" + EscapedBody(bytes) + "'";
    if (!quote)
        return bytes;
    std::string out = "'";
    for (char byte : bytes)
        out += byte == '\'' ? std::string("'\\''") : std::string(1, byte);
    return out + "'";
}

std::string JsonText(const std::wstring& text) {
    std::string out = "\"";
    ForEachCodePoint(text, [&](char32_t point) {
        if (const char* escape = JsonShortEscape(point))
            out += escape;
        else if (point < 0x20 || point == 0x7F || IsSurrogate(point))
            AppendEscape(out, "\\u%04X", static_cast<unsigned>(point));
        else
            AppendUtf8(out, point);
    });
    return out + "\"";
}

std::string Base64(const std::string& bytes) {
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        std::size_t left = bytes.size() - at;
        unsigned group = static_cast<unsigned char>(bytes[at]) << 16;
        if (left > 1)
            group |= static_cast<unsigned char>(bytes[at + 1]) << 8;
        if (left > 2)
            group |= static_cast<unsigned char>(bytes[at + 2]);
        out += kDigits[(group >> 18) & 0x3F];
        out += kDigits[(group >> 12) & 0x3F];
        out += left > 1 ? kDigits[(group >> 6) & 0x3F] : '=';
        out += left > 2 ? kDigits[group & 0x3F] : '=';
    }
    return out;
}

std::string JsonName(const std::wstring& name) {
    std::string bytes = NameBytes(name);
    if (IsUtf8(bytes))
        return JsonUtf8(bytes);
    return "{\"bytes\": \"" + Base64(bytes) + "\"}";
}

void PrintName(const std::wstring& name, const char* suffix, NameFormat format) {
    std::string line;
    if (format == NameFormat::Nul || format == NameFormat::Literal) {
        line = NameBytes(name);
        // On a terminal the bytes would act on it: each one that is no printable character
        // shows as "?". In a pipe they go as they are.
        static const bool terminal =
            zyl::platform::IsTerminal(zyl::platform::StandardStream::Output);
        if (format == NameFormat::Literal && terminal) {
            std::string shown;
            for (std::size_t at = 0; at < line.size();) {
                char32_t point = 0;
                std::size_t length = Utf8Sequence(line, at, point);
                if (length == 0 || IsControl(point))
                    shown += '?';
                else
                    shown.append(line, at, length);
                at += length ? length : 1;
            }
            line = shown;
        }
    } else {
        line = Quoted(name);
    }
    line += suffix;
    if (format == NameFormat::Nul)
        line += '\0';
    else
        line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
}

} // namespace zylhost
