#include "device/pdu/GsmAlphabet.h"

#include <gtest/gtest.h>

using namespace pdu;

namespace {

struct CodeCase {
    const char* utf8;
    std::vector<std::uint8_t> codes;
};

// The default table's non-ASCII corners and the whole extension table.
const CodeCase codeCases[] = {
    {"@", {0x00}},
    {"\u00A3$\u00A5", {0x01, 0x02, 0x03}},
    {"\u00E8\u00E9\u00F9\u00EC\u00F2\u00C7", {0x04, 0x05, 0x06, 0x07, 0x08, 0x09}},
    {"\n\u00D8\u00F8\r\u00C5\u00E5", {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F}},
    {"\u0394_\u03A6\u0393\u039B\u03A9\u03A0\u03A8\u03A3\u0398\u039E",
     {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A}},
    {"\u00C6\u00E6\u00DF\u00C9", {0x1C, 0x1D, 0x1E, 0x1F}},
    {"\u00A4", {0x24}},
    {"\u00A1\u00C4\u00D6\u00D1\u00DC\u00A7", {0x40, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F}},
    {"\u00BF\u00E4\u00F6\u00F1\u00FC\u00E0", {0x60, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F}},
    {"Az09 !?", {0x41, 0x7A, 0x30, 0x39, 0x20, 0x21, 0x3F}},
    {"\f^{}\\[~]|\u20AC",
     {0x1B, 0x0A, 0x1B, 0x14, 0x1B, 0x28, 0x1B, 0x29, 0x1B, 0x2F, 0x1B, 0x3C, 0x1B, 0x3D, 0x1B, 0x3E,
      0x1B, 0x40, 0x1B, 0x65}},
};

TEST(GsmAlphabet, CodesBothWays)
{
    for (const auto& c : codeCases) {
        SCOPED_TRACE(c.utf8);
        const auto codes = utf8ToGsm(c.utf8);
        ASSERT_TRUE(codes.has_value());
        EXPECT_EQ(*codes, c.codes);
        EXPECT_EQ(gsmToUtf8(c.codes), c.utf8);
    }
}

TEST(GsmAlphabet, EveryCodeReadsBackToItself)
{
    for (std::uint8_t code = 0; code < 128; ++code) {
        if (code == GsmEscape)
            continue;
        const auto back = unicodeToGsm(gsmToUnicode(code));
        ASSERT_TRUE(back.has_value()) << int(code);
        EXPECT_EQ(back->code, code);
        EXPECT_FALSE(back->extension);
    }
}

TEST(GsmAlphabet, CharactersWithoutCodeAreRefused)
{
    // Backquote, no-break space, accents the table lacks, Cyrillic, CJK,
    // an emoji outside the basic plane, broken UTF-8.
    for (const char* text : {"`", "\u00A0", "\u00E1", "\u00F4", "\u0416", "\u4F60", "\U0001F600", "a\xC3"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(utf8ToGsm(text).has_value());
    }
}

TEST(GsmAlphabet, UnknownExtensionShowsTheDefaultCharacter)
{
    // 0x1B 0x41 is not in the extension table: the receiver shows 'A'.
    // 0x1B 0x1B shows a space; a lone escape at the end shows nothing.
    EXPECT_EQ(gsmToUtf8(std::vector<std::uint8_t>{0x1B, 0x41, 0x1B, 0x1B, 0x42, 0x1B}), "A B");
    EXPECT_EQ(gsmToUtf16(std::vector<std::uint8_t>{0x1B, 0x65, 0x1B}), u"\u20AC");
}

TEST(GsmAlphabet, Utf16AndUcs2Conversions)
{
    const std::string text = "a\u00E9\u4F60\U0001F600";
    EXPECT_EQ(utf8ToUtf16(text), u"a\u00E9\u4F60\U0001F600");
    EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(text)), text);
    const std::vector<std::uint8_t> ucs2 = {0x00, 0x61, 0x00, 0xE9, 0x4F, 0x60, 0xD8, 0x3D, 0xDE, 0x00};
    EXPECT_EQ(utf8ToUcs2(text), ucs2);
    EXPECT_EQ(ucs2ToUtf8(ucs2), text);
    // An odd last octet is dropped; a lone surrogate becomes U+FFFD.
    EXPECT_EQ(ucs2ToUtf8(std::vector<std::uint8_t>{0x00, 0x41, 0x00}), "A");
    EXPECT_EQ(ucs2ToUtf8(std::vector<std::uint8_t>{0xD8, 0x3D, 0x00, 0x41}), "\uFFFDA");
    // Broken UTF-8 becomes U+FFFD instead of vanishing.
    EXPECT_EQ(utf8ToUtf16("a\xFF" "b\xE4\xBD"), u"a\uFFFDb\uFFFD\uFFFD");
    // An overlong '/' must not sneak through as a slash.
    EXPECT_EQ(utf8ToUtf16("\xC0\xAF"), u"\uFFFD");
}

}  // namespace
