/*
 * Turns wide text into what the tool prints. Narrow supplies the bytes for names, and Shown
 * escapes the control bytes among them for line output. JsonText goes its own way, through code
 * points, because it must tell surrogates apart before they are encoded. PrintName chooses between
 * raw and escaped bytes by the listing's format.
 */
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

std::string Shown(const std::wstring& text) {
    std::string shown;
    for (char byte : Narrow(text)) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and fall below 0x20;
        // unsigned, they pass through unescaped.
        auto value = static_cast<unsigned char>(byte);
        if (value >= 0x20 && value != 0x7F) {
            shown += byte;
            continue;
        }
        switch (byte) {
        case '\n':
            shown += "\\n";
            break;
        case '\r':
            shown += "\\r";
            break;
        case '\t':
            shown += "\\t";
            break;
        default:
            AppendEscape(shown, "\\x%02X", value);
        }
    }
    return shown;
}

std::string JsonText(const std::wstring& text) {
    std::string out = "\"";
    ForEachCodePoint(text, [&](char32_t point) {
        switch (point) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Surrogates must be escaped here, since UTF-8 has no valid encoding for them.
            if (point < 0x20 || point == 0x7F || IsSurrogate(point))
                AppendEscape(out, "\\u%04X", static_cast<unsigned>(point));
            else
                AppendUtf8(out, point);
        }
    });
    return out + "\"";
}

void PrintName(const std::wstring& name, const char* suffix, NameFormat format) {
    if (format == NameFormat::Nul) {
        std::string bytes = Narrow(name) + suffix;
        // Written by length and without Shown, so a newline in the name reaches the reader
        // unchanged and the NUL alone separates entries.
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        std::fputc(0, stdout);
    } else {
        std::printf("%s%s\n", Shown(name).c_str(), suffix);
    }
}

} // namespace zylhost
