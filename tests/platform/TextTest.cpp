#include <gtest/gtest.h>

#include <string>

#include "zyl/platform/Text.h"
#include "zyl/platform/WideText.h"

namespace {

using zyl::platform::FromUtf8;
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

} // namespace
