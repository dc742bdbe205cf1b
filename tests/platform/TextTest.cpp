#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/SystemNames.h"
#include "zyl/platform/Text.h"
#include "zyl/platform/WideText.h"

namespace {

using zyl::platform::FromSystemBytes;
using zyl::platform::FromUtf8;
using zyl::platform::HostBackslash;
using zyl::platform::SystemUnitLength;
using zyl::platform::ToSystemBytes;
using zyl::platform::ToUtf8;
using zyl::platform::Utf8Text;
using zyl::platform::WideText;

std::string Bytes(const std::wstring& text) {
    Utf8Text out;
    EXPECT_TRUE(ToUtf8(text.c_str(), out));
    return std::string(out.Text(), out.Length());
}

std::wstring Wide(const std::string& bytes) {
    WideText out;
    EXPECT_TRUE(FromUtf8(bytes.data(), bytes.size(), out));
    return out.Text();
}

// Lengths around the text's own room (256 bytes) and far past it, ASCII and not, both ways.
TEST(TextTest, WideTextAndUtf8RoundTripAtEveryLength) {
    const std::wstring pieces[] = {L"a", L"\u00e9", L"\u6f22", L"\U0001F600"};
    const std::size_t bytesPerPiece[] = {1, 2, 3, 4};
    for (int p = 0; p < 4; ++p) {
        for (std::size_t count : {0, 1, 63, 64, 85, 127, 128, 255, 256, 257, 5000}) {
            std::wstring text;
            for (std::size_t i = 0; i < count; ++i)
                text += pieces[p];
            SCOPED_TRACE(testing::Message() << "piece " << p << " x " << count);
            std::string bytes = Bytes(text);
            EXPECT_EQ(bytes.size(), count * bytesPerPiece[p]);
            EXPECT_EQ(Wide(bytes), text);
        }
    }
    for (std::size_t count : {0, 100, 255, 256, 5000}) { // ASCII, then not, then ASCII
        std::wstring text = std::wstring(count, L'a') + L"\u00e9" + std::wstring(count, L'b');
        SCOPED_TRACE(testing::Message() << "mixed, " << count);
        std::string bytes = Bytes(text);
        EXPECT_EQ(bytes, std::string(count, 'a') + "\xc3\xa9" + std::string(count, 'b'));
        EXPECT_EQ(Wide(bytes), text);
    }
    EXPECT_EQ(Bytes(L"C:/\u00e9t\u00e9/\U0001F600.fx"), "C:/\xc3\xa9t\xc3\xa9/\xf0\x9f\x98\x80.fx");
}

TEST(TextTest, IllFormedUnitsBecomeTheReplacementCharacter) {
    const std::string replacement = "\xef\xbf\xbd";
    if (sizeof(wchar_t) == 2) { // Windows: a lone surrogate
        EXPECT_EQ(Bytes(std::wstring(L"a") + wchar_t(0xD800) + L"b"), "a" + replacement + "b");
        EXPECT_EQ(Bytes(std::wstring(L"a") + wchar_t(0xDC00)), "a" + replacement);
    } else { // Linux: beyond U+10FFFF, and a negative wchar_t
        EXPECT_EQ(Bytes(std::wstring(L"a") + wchar_t(0x110000) + L"b"), "a" + replacement + "b");
        EXPECT_EQ(Bytes(std::wstring(L"a") + wchar_t(-5)), "a" + replacement);
    }
    EXPECT_EQ(Wide("a\xff"
                   "b"),
              L"a\uFFFDb");
    EXPECT_EQ(Wide("\xc3"), L"\uFFFD"); // cut short
}

TEST(TextTest, ResizeKeepsTheBytesWhereverTheyLie) {
    Utf8Text text;
    ASSERT_TRUE(text.Assign("abc", 3));
    char* grown = text.Resize(1000); // out of its own room
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(std::string(grown, 3), "abc");
    grown[999] = 'z';
    char* shrunk = text.Resize(4); // and back into it
    ASSERT_NE(shrunk, nullptr);
    EXPECT_EQ(std::string(shrunk, 3), "abc");
    EXPECT_EQ(text.Length(), 4u);
    EXPECT_EQ(text.Text()[4], 0);
}

TEST(TextTest, ABufferGivesTheTextOnlyWhenItFitsWithItsZero) {
    wchar_t buffer[4];
    EXPECT_TRUE(FromUtf8("abc", 3, buffer, 4));
    EXPECT_EQ(std::wstring(buffer), L"abc");
    EXPECT_FALSE(FromUtf8("abcd", 4, buffer, 4));
    EXPECT_EQ(buffer[0], 0);
}

// A name's text from its bytes, and back; "(cannot)" when the text cannot be written.
std::wstring TextOfBytes(const std::string& bytes) {
    WideText out;
    EXPECT_TRUE(FromSystemBytes(bytes.data(), bytes.size(), out));
    return std::wstring(out.Text(), out.Length());
}

std::string BytesOfText(const std::wstring& text, HostBackslash backslash = HostBackslash::Kept) {
    Utf8Text out;
    if (!ToSystemBytes(text.c_str(), out, backslash))
        return "(cannot)";
    return std::string(out.Text(), out.Length());
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string shown;
    for (unsigned char byte : bytes) {
        shown += digits[byte >> 4];
        shown += digits[byte & 15];
        shown += ' ';
    }
    return shown;
}

TEST(TextTest, EveryNameOfTheSystemReadsAsItsTextAndWritesBackAsItsBytes) {
    for (const zyltest::SystemName& name : zyltest::SystemNames()) {
        SCOPED_TRACE(name.label);
        EXPECT_EQ(TextOfBytes(name.bytes), name.text);
        EXPECT_EQ(BytesOfText(name.text), name.bytes);
        // A "\" byte of a name stays that byte in a path: only the host's "\" separates.
        EXPECT_EQ(BytesOfText(name.text, HostBackslash::Separator), name.bytes);
        // A listing converts into a buffer of 256 units: the longest name fits.
        wchar_t buffer[256];
        ASSERT_TRUE(FromSystemBytes(name.bytes.data(), name.bytes.size(), buffer, 256));
        EXPECT_EQ(std::wstring(buffer), name.text);
        // "?" takes one unit of the listed text: the name's bytes step as its units do.
        std::size_t units = 0;
        for (const char* p = name.bytes.c_str(); *p; p += SystemUnitLength(p))
            ++units;
        std::size_t expected = 0;
        for (std::size_t i = 0; i < name.text.size(); ++i, ++expected)
            if (sizeof(wchar_t) == 2 && name.text[i] >= 0xD800 && name.text[i] <= 0xDBFF)
                ++i; // a pair is one character
        EXPECT_EQ(units, expected);
    }
}

TEST(TextTest, TextThatNoNameReadsAsCannotBeWritten) {
    for (const zyltest::UnwritableText& text : zyltest::UnwritableTexts()) {
        SCOPED_TRACE(text.label);
        EXPECT_EQ(BytesOfText(text.text), "(cannot)");
        EXPECT_EQ(BytesOfText(text.text, HostBackslash::Separator), "(cannot)");
    }
}

TEST(TextTest, OnlyTheHostsBackslashSeparatesInAPath) {
    const std::wstring backslashByte(1, static_cast<wchar_t>(0xDC5C));
    EXPECT_EQ(BytesOfText(L"a\\b/c"), "a\\b/c");
    EXPECT_EQ(BytesOfText(L"a\\b/c", HostBackslash::Separator), "a/b/c");
    EXPECT_EQ(BytesOfText(L"d\\" + backslashByte + L"\u00e9", HostBackslash::Separator),
              "d/\\\xC3\xA9");
    EXPECT_EQ(TextOfBytes("d/\\"), L"d/" + backslashByte);
}

// Every byte string of up to two bytes, and a spread of longer ones, reads as a text that
// writes back as the same bytes.
TEST(TextTest, EveryByteStringRoundTrips) {
    for (unsigned first = 1; first < 256; ++first) {
        std::string one(1, static_cast<char>(first));
        ASSERT_EQ(BytesOfText(TextOfBytes(one)), one) << Hex(one);
        for (unsigned second = 1; second < 256; ++second) {
            std::string two = one + static_cast<char>(second);
            ASSERT_EQ(BytesOfText(TextOfBytes(two)), two) << Hex(two);
        }
    }
    std::uint32_t state = 12345; // a fixed sequence, so a failure repeats
    for (int round = 0; round < 20000; ++round) {
        std::string bytes;
        for (int length = 3 + round % 6; length > 0; --length) {
            state = state * 1103515245u + 12345u;
            // Mostly bytes of multi-byte sequences, where the cases are.
            unsigned byte = (state >> 16) & 0xFF;
            bytes += static_cast<char>(byte < 0x20 ? 0x80 | byte : byte);
        }
        ASSERT_EQ(BytesOfText(TextOfBytes(bytes)), bytes) << Hex(bytes);
    }
}

// Every text that can be written reads back as itself, so two texts never name one entry.
TEST(TextTest, EveryWritableTextReadsBackAsItself) {
    const unsigned alphabet[] = {'a',    '\\',   '/',    0xE9,   0xFFFD, 0xDC5C,
                                 0xDC80, 0xDCA9, 0xDCBF, 0xDCC3, 0xDCE2, 0xDC82,
                                 0xDCAC, 0xDCFF, 0xD800, 0xDC00, 0x6F22};
    for (unsigned a : alphabet)
        for (unsigned b : alphabet)
            for (unsigned c : alphabet) {
                std::wstring text{static_cast<wchar_t>(a), static_cast<wchar_t>(b),
                                  static_cast<wchar_t>(c)};
                std::string bytes = BytesOfText(text);
                if (bytes == "(cannot)")
                    continue;
                std::wstring back = TextOfBytes(bytes);
                // A host's "\" reads back as the system's "\", U+DC5C: the same byte.
                for (wchar_t& unit : text)
                    if (unit == L'\\')
                        unit = static_cast<wchar_t>(0xDC5C);
                ASSERT_EQ(back, text) << Hex(bytes);
            }
}

} // namespace
