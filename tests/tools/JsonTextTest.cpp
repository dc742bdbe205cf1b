// The host tool's JSON strings: what a script parses must give back the very units of a
// name, also those that are no characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Output.h"
#include "support/Text.h"

namespace {

using zyltest::Units;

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

struct NameCase {
    const char* label;
    std::wstring name;
    std::string json;
    std::string quoted;
};

TEST(JsonNameTest, AUtf8NameIsAStringAndAnyOtherItsBytes) {
    // Names in both systems' terms; the ones only a POSIX file system holds (a byte that is
    // no UTF-8, a real "" inside a name) come after.
    std::vector<NameCase> cases = {
        {"plain", L"basic.fx", "\"basic.fx\"", "basic.fx"},
        {"empty", L"", "\"\"", "''"},
        {"blank", L"a b", "\"a b\"", "'a b'"},
        {"leading dash", L"-x", "\"-x\"", "-x"},
        {"quote", L"it's", "\"it's\"", "'it'\\''s'"},
        {"beyond ASCII", L"\u00E9", "\"\xC3\xA9\"", "\xC3\xA9"},
        {"a shell character", L"a$b", "\"a$b\"", "'a$b'"},
        {"leading hash", L"#x", "\"#x\"", "'#x'"},
        {"hash inside", L"x#", "\"x#\"", "x#"},
    };
#if !defined(_WIN32)
    std::vector<NameCase> posix = {
        {"newline", L"a\nb", "\"a\\nb\"", "$'a\\nb'"},
        {"escape", L"e\x1B", "\"e\\u001B\"", "$'e\\033'"},
        {"control and quote", L"'\t", "\"'\\t\"", "$'\\'\\t'"},
        // The byte 0xFF of a name: its stand-in unit U+DCFF.
        {"a byte that is no UTF-8", Units({0xDCFF, 'x'}), "{\"bytes\": \"/3g=\"}", "$'\\377x'"},
        // A real "\" inside a name: the byte 0x5C, valid UTF-8, never the stand-in unit.
        {"a real backslash", Units({'a', 0xDC5C, 'b'}), "\"a\\\\b\"", "'a\\b'"},
        {"a real backslash and a newline", Units({0xDC5C, '\n'}), "\"\\\\\\n\"", "$'\\\\\\n'"},
    };
    cases.insert(cases.end(), posix.begin(), posix.end());
#else
    // A lone surrogate, which an NTFS name may hold: its three WTF-8 bytes.
    cases.push_back(
        {"lone surrogate", Units({0xD800}), "{\"bytes\": \"7aCA\"}", "$'\\355\\240\\200'"});
    cases.push_back({"backslash separates", L"C:\\x", "\"C:\\\\x\"", "C:\\x"});
#endif
    for (const NameCase& row : cases) {
        EXPECT_EQ(zylhost::JsonName(row.name), row.json) << row.label;
        EXPECT_EQ(zylhost::Quoted(row.name), row.quoted) << row.label;
    }
    EXPECT_EQ(zylhost::Quoted(L"plain", true), "'plain'");
}

TEST(JsonNameTest, Base64IsTheStandardAlphabetPadded) {
    EXPECT_EQ(zylhost::Base64(""), "");
    EXPECT_EQ(zylhost::Base64("f"), "Zg==");
    EXPECT_EQ(zylhost::Base64("fo"), "Zm8=");
    EXPECT_EQ(zylhost::Base64("foo"), "Zm9v");
    EXPECT_EQ(zylhost::Base64("\xFF\xFE\xFD"), "//79");
}

} // namespace
