#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZYLText.h"
#include "support/SystemNames.h"
#include "zyl/platform/FailureCode.h"

namespace {

using ZYL::Objects::KString;
using zyl::platform::LastFailure;
using zyl::platform::Refusal;
using zyl::platform::RefusalCode;
using zyl::platform::SetLastFailure;
using ZYL::Text::FromSystemText;
using ZYL::Text::FromUtf8;
using ZYL::Text::SystemChar;
using ZYL::Text::SystemText;
using ZYL::Text::ToSystemText;
using ZYL::Text::ToUtf8;
using ZYL::Text::Utf8Text;

using SystemString = std::basic_string<SystemChar>;

// The name as the system holds it: its bytes on POSIX, its text on Windows.
SystemString SystemForm(const zyltest::SystemName& name) {
#if defined(_WIN32)
    return name.text;
#else
    return name.bytes;
#endif
}

// Every name that a file system here can hold comes back unit for unit (byte for byte on
// POSIX) through KString, and its KString is the text that the module lists it as.
TEST(ConversionsTest, SystemNamesRoundTripThroughKString) {
    for (const zyltest::SystemName* name : zyltest::NamesThisPlatformHolds()) {
        SCOPED_TRACE(name->label);
        SystemString given = SystemForm(*name);
        KString text;
        ASSERT_TRUE(FromSystemText(given.c_str(), text));
        EXPECT_EQ(std::wstring(text.ToChars()), name->text);
        SystemText back;
        ASSERT_TRUE(ToSystemText(text, back));
        EXPECT_EQ(SystemString(back.Text(), back.Length()), given);
    }
}

// Valid UTF-8 comes back byte for byte, "\" included, on both platforms.
TEST(ConversionsTest, Utf8RoundTripsThroughKString) {
    const std::vector<std::string> texts = {
        "",
        "plain.fx",
        "caf\xC3\xA9",
        "\xE6\xBC\xA2\xE5\xAD\x97",
        "\xF0\x9F\x98\x80 face",
        "a\\b",
        "U+FFFD \xEF\xBF\xBD",
        std::string(300, 'n') + "\xC3\xA9",
    };
    for (const std::string& given : texts) {
        SCOPED_TRACE(given);
        KString text;
        ASSERT_TRUE(FromUtf8(given.c_str(), text));
        Utf8Text back;
        ASSERT_TRUE(ToUtf8(text, back));
        EXPECT_EQ(std::string(back.Text(), back.Length()), given);
        KString counted;
        ASSERT_TRUE(FromUtf8(given.data(), given.size(), counted));
        EXPECT_TRUE(counted == text);
    }
}

// UTF-8 and the system's text agree wherever a name is valid UTF-8 (POSIX) or text
// (Windows): either way in gives the same KString.
TEST(ConversionsTest, Utf8AndSystemTextAgreeOnCharacters) {
    KString fromUtf8;
    ASSERT_TRUE(FromUtf8("caf\xC3\xA9/\xF0\x9F\x98\x80", fromUtf8));
    EXPECT_TRUE(fromUtf8 == L"caf\u00e9/\U0001F600");
    SystemText system;
    ASSERT_TRUE(ToSystemText(fromUtf8, system));
    KString fromSystem;
    ASSERT_TRUE(FromSystemText(system.Text(), fromSystem));
    EXPECT_TRUE(fromSystem == fromUtf8);
}

// Bytes that are no UTF-8 give false with EILSEQ (ERROR_NO_UNICODE_TRANSLATION), and the
// output keeps what it held.
TEST(ConversionsTest, InvalidUtf8IsRefused) {
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"raw 0xFF", "\xFF"},
        {"a cut sequence", "x\xE6\xBC"},
        {"an overlong \"/\"", "\xC0\xAF"},
        {"an encoded surrogate", "\xED\xA0\x80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80"},
        {"a zero byte inside", std::string("a\0b", 3)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        KString out(L"kept");
        SetLastFailure(0);
        EXPECT_FALSE(FromUtf8(row.bytes.data(), row.bytes.size(), out));
        EXPECT_EQ(LastFailure(), RefusalCode(Refusal::UnwritableName));
        EXPECT_TRUE(out == L"kept");
    }
}

// Text that is no sequence of characters has no UTF-8: a lone surrogate, the units of a
// POSIX name's invalid bytes among them.
TEST(ConversionsTest, IllFormedTextHasNoUtf8) {
    std::vector<std::wstring> texts = {std::wstring(1, static_cast<wchar_t>(0xDCFF)),
                                       std::wstring(L"a") + static_cast<wchar_t>(0xD800) + L"b"};
    for (const zyltest::UnwritableText& row : zyltest::UnwritableTexts())
        texts.push_back(row.text);
    for (const std::wstring& given : texts) {
        KString text(given.c_str());
        Utf8Text out;
        ASSERT_TRUE(out.Assign("kept", 4));
        SetLastFailure(0);
        EXPECT_FALSE(ToUtf8(text, out));
        EXPECT_EQ(LastFailure(), RefusalCode(Refusal::UnwritableName));
        EXPECT_STREQ(out.Text(), "kept");
    }
}

// POSIX: a text that no name reads as cannot be written, and gives false with EILSEQ.
// Windows holds any UTF-16, so there every text is written as it is.
TEST(ConversionsTest, UnwritableTextsHaveNoSystemForm) {
    for (const zyltest::UnwritableText& row : zyltest::UnwritableTexts()) {
        SCOPED_TRACE(row.label);
        KString text(row.text.c_str());
        SystemText out;
        SetLastFailure(0);
#if defined(_WIN32)
        ASSERT_TRUE(ToSystemText(text, out));
        EXPECT_EQ(std::wstring(out.Text(), out.Length()), row.text);
#else
        EXPECT_FALSE(ToSystemText(text, out));
        EXPECT_EQ(LastFailure(), RefusalCode(Refusal::UnwritableName));
        EXPECT_EQ(out.Length(), 0u);
#endif
    }
}

// A "\" that the host writes is a separator to the module, so its system form is the one
// of the entry that the module acts on: "/" on POSIX, "\" as it stands on Windows.
TEST(ConversionsTest, HostBackslashIsTheSeparatorTheModuleReads) {
    KString path(L"dir\\name");
    SystemText out;
    ASSERT_TRUE(ToSystemText(path, out));
#if defined(_WIN32)
    EXPECT_EQ(std::wstring(out.Text()), L"dir\\name");
#else
    EXPECT_EQ(std::string(out.Text()), "dir/name");
#endif
}

TEST(ConversionsTest, NullTextIsRefused) {
    KString out(L"kept");
    EXPECT_FALSE(FromSystemText(nullptr, out));
    EXPECT_FALSE(FromUtf8(nullptr, out));
    EXPECT_FALSE(FromUtf8(nullptr, 0, out));
    EXPECT_TRUE(out == L"kept");
}

// The owned texts hand their units over on a move and start empty, never null.
TEST(ConversionsTest, OwnedTextsMoveAndStartEmpty) {
    SystemText empty;
    EXPECT_NE(empty.Text(), nullptr);
    EXPECT_EQ(empty.Length(), 0u);
    Utf8Text first;
    ASSERT_TRUE(first.Assign("abc", 3));
    Utf8Text second(std::move(first));
    EXPECT_STREQ(second.Text(), "abc");
    EXPECT_EQ(first.Length(), 0u); // NOLINT(bugprone-use-after-move): moved-from is empty
    first = std::move(second);
    EXPECT_STREQ(first.Text(), "abc");
}

} // namespace
