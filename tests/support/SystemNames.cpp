/*
 * Holds two fixed tables for the name tests: names that a file system can carry, with the text
 * that each lists as, and texts that no name lists as. NamesThisPlatformHolds narrows the first
 * table to the rows that can be made here, and NativeName turns such a row into a path. Both
 * tables are built once, on first use, so the row pointers handed out stay valid until the
 * program's static objects are destroyed.
 */
#include "support/SystemNames.h"

#include <cstdio>

#include "support/Text.h"
#include "support/Wine.h"

namespace zyltest {
namespace {

std::wstring Repeated(const std::wstring& piece, std::size_t count) {
    std::wstring text;
    for (std::size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

std::string Repeated(const std::string& piece, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

#ifdef _WIN32
// A surrogate is lone when it is a high one without a low one right after it, or a low one that no
// high one precedes. D83D DE00 passes as a pair, while DCFF alone is reported.
bool HasLoneSurrogate(const std::wstring& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF;
        bool low = text[i] >= 0xDC00 && text[i] <= 0xDFFF;
        // Steps over the low half as well, which the next round would otherwise take for a lone
        // one.
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            ++i;
        else if (high || low)
            return true;
    }
    return false;
}
#endif

} // namespace

const std::vector<SystemName>& SystemNames() {
    // Bytes outside valid UTF-8 become 0xDC00 plus the byte, one unit each: C3 before "(" gives
    // DCC3, and the cut E6 BC gives DCE6 DCBC. A "\" byte, 5C, becomes DC5C although it is ASCII,
    // so that it cannot be read as a separator. Valid sequences decode as usual, as C3 A9 gives
    // E9.
    static const std::vector<SystemName> names = {
        {"raw 0xFF", "\xFF", Units({0xDCFF}), true},
        {"a lead byte before ASCII (C3 28)", "\xC3(", Units({0xDCC3, '('}), true},
        {"a lone continuation byte", "\x80", Units({0xDC80}), true},
        {"three continuation bytes", "\x80\x81\xBF", Units({0xDC80, 0xDC81, 0xDCBF}), true},
        {"an overlong \"/\"", "\xC0\xAF", Units({0xDCC0, 0xDCAF}), true},
        {"an encoded surrogate", "\xED\xA0\x80", Units({0xDCED, 0xDCA0, 0xDC80}), true},
        {"a cut three-byte character", "x\xE6\xBC", Units({'x', 0xDCE6, 0xDCBC}), true},
        {"a valid character, then its lead byte alone", "\xC3\xA9\xC3", Units({0xE9, 0xDCC3}),
         true},
        {"\"a\\b\"", "a\\b", Units({'a', 0xDC5C, 'b'}), true},
        {"\"..\\S\"", "..\\S", Units({'.', '.', 0xDC5C, 'S'}), true},
        {"\"\\\"", "\\", Units({0xDC5C}), true},
        // Windows drops a name's final dots.
        {"\"\\..\"", "\\..", Units({0xDC5C, '.', '.'}), false},
        {"U+FFFD, beside raw 0xFF", "\xEF\xBF\xBD", Units({0xFFFD}), true},
        {"a four-byte character", "\xF0\x9F\x98\x80", L"\U0001F600", true},
        {"a newline", "line\nbreak", L"line\nbreak", false},
        // The longest names; on Windows a path to one passes the 260 units of its calls.
        {"255 bytes of ASCII", std::string(255, 'n'), std::wstring(255, L'n'), false},
        {"255 bytes of three-byte characters", Repeated(std::string("\xE6\xBC\xA2"), 85),
         Repeated(std::wstring(L"\u6f22"), 85), false},
        {"255 bytes, none of them UTF-8", std::string(255, '\xFE'),
         std::wstring(255, static_cast<wchar_t>(0xDCFE)), false},
    };
    return names;
}

const std::vector<UnwritableText>& UnwritableTexts() {
    static const std::vector<UnwritableText> texts = [] {
        // The reserved units that spell a character fail because decoding never yields them: DCC3
        // DCA9 stands for the bytes C3 A9, which list as the single unit E9. Accepting both texts
        // would give one name two spellings.
        std::vector<UnwritableText> list = {
            {"a lone high surrogate", Units({'a', 0xD800, 'b'})},
            {"a low surrogate that stands for no byte", Units({'a', 0xDC00})},
            {"the unit of an ASCII byte other than \"\\\"", Units({0xDC41})},
            {"the unit of a zero byte", Units({'x', 0xDC00, 'y'})},
            {"reserved units that spell U+00E9", Units({0xDCC3, 0xDCA9})},
            {"reserved units that spell U+20AC", Units({'a', 0xDCE2, 0xDC82, 0xDCAC})},
            {"reserved units that spell U+1F600", Units({0xDCF0, 0xDC9F, 0xDC98, 0xDC80})},
        };
        // These rows need a four-byte wchar_t. In two bytes 0x110000 would be cut to 0, and D83D
        // DE00 would be the proper spelling of U+1F600.
        if (sizeof(wchar_t) == 4) {
            list.push_back({"a value past U+10FFFF", Units({'d', '/', 0x110000})});
            list.push_back({"a UTF-16 pair written as two units", Units({0xD83D, 0xDE00})});
        }
        return list;
    }();
    return texts;
}

std::vector<const SystemName*> NamesThisPlatformHolds() {
    std::vector<const SystemName*> rows;
    int leftOut = 0;
    for (const SystemName& name : SystemNames()) {
#ifdef _WIN32
        if (!name.onWindows)
            continue;
        // The rows left out here are counted, so that the output shows the reduced coverage.
        if (RunningUnderWine() && HasLoneSurrogate(name.text)) {
            ++leftOut;
            continue;
        }
#endif
        rows.push_back(&name);
    }
    if (leftOut)
        std::printf("%d names with lone surrogates left out: wine cannot make them\n", leftOut);
    return rows;
}

std::filesystem::path NativeName(const SystemName& name) {
#ifdef _WIN32
    // The text goes in unconverted, since a Windows path holds wide units; narrow bytes would pass
    // through a code page.
    return std::filesystem::path(name.text);
#else
    return std::filesystem::path(name.bytes);
#endif
}

} // namespace zyltest
