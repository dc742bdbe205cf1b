// The host tool's JSON strings: what a script parses must give back the very units of a
// name, also those that are no characters.
#include <gtest/gtest.h>

#include <string>

#include "Output.h"

namespace {

struct JsonCase {
    const char* label;
    std::wstring text;
    std::string json;
};

TEST(JsonTextTest, EscapesWhatJsonMustAndKeepsTheRestAsUtf8) {
    const JsonCase cases[] = {
        {"plain", L"basic.fx", "\"basic.fx\""},
        {"empty", L"", "\"\""},
        {"quote and backslash", L"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"newline, tab, return", L"a\nb\tc\rd", "\"a\\nb\\tc\\rd\""},
        {"other control characters", std::wstring(L"\x01x\x1F\x7F"), "\"\\u0001x\\u001F\\u007F\""},
        {"beyond ASCII", L"\u00E9 \u4E2D", "\"\xC3\xA9 \xE4\xB8\xAD\""},
        // The stand-in for the byte 0xFF of a name that is not UTF-8: a lone low surrogate.
        {"lone low surrogate", std::wstring(1, static_cast<wchar_t>(0xDCFF)) + L"x",
         "\"\\uDCFFx\""},
        {"lone high surrogate at the end", L"x" + std::wstring(1, static_cast<wchar_t>(0xD800)),
         "\"x\\uD800\""},
    };
    for (const JsonCase& row : cases)
        EXPECT_EQ(zylhost::JsonText(row.text), row.json) << row.label;
}

TEST(JsonTextTest, ACharacterBeyondTheBasicPlaneIsOneUtf8Sequence) {
    // UTF-16 on Windows carries it as a surrogate pair, UTF-32 on Linux as one unit; the JSON
    // is the same four bytes either way.
    std::wstring text = sizeof(wchar_t) == 2 ? std::wstring{static_cast<wchar_t>(0xD83D),
                                                            static_cast<wchar_t>(0xDE00)}
                                             : std::wstring(1, static_cast<wchar_t>(0x1F600));
    EXPECT_EQ(zylhost::JsonText(text), "\"\xF0\x9F\x98\x80\"");
}

} // namespace
