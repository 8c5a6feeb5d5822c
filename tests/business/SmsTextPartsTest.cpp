// How a message text is coded, measured and cut before the library gets it.

#include "business/SmsRecord.h"
#include "business/SmsTextParts.h"

#include <gtest/gtest.h>

namespace {

SmsKindLimits usualLimits(int kind)
{
    return kind == 4 ? SmsKindLimits{70, 67} : SmsKindLimits{160, 153};
}

std::string times(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// The text in pieces of n bytes, the last one shorter.
std::vector<std::string> cutEvery(const std::string& text, std::size_t n)
{
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < text.size(); at += n)
        pieces.push_back(text.substr(at, n));
    return pieces;
}

TEST(SmsTextParts, KindLengthAndParts)
{
    const std::string han = "\xE4\xB8\xAD";  // 中
    struct Case {
        const char* name;
        std::string text;
        bool gsmCodes;
        bool sevenBit;
        int length;
        std::vector<std::string> parts;
    } const cases[] = {
        {"plain letters", "abc", true, true, 3, {"abc"}},
        {"an extension character counts two", "a{b", true, true, 4, {"a\x1B\x28" "b"}},
        {"the euro sign is an extension character", "\xE2\x82\xAC", true, true, 2, {"\x1B\x65"}},
        {"one Chinese character makes it UCS-2", "abc" + han, true, false, 4, {"abc" + han}},
        {"an accented letter goes as its base letter", "\xC3\xA1", true, true, 1, {"a"}},
        {"on the PC 7-bit text stays as it was typed", "\xC3\xA1", false, true, 1, {"\xC3\xA1"}},
        {"A with diaeresis has no code", "\xC3\x84", true, false, 1, {"\xC3\x84"}},
        {"no text is one empty message", "", true, true, 0, {""}},
        {"160 septets are one message", std::string(160, 'a'), true, true, 160, {std::string(160, 'a')}},
        {"161 septets are 153 and 8", std::string(161, 'a'), true, true, 161,
         {std::string(153, 'a'), std::string(8, 'a')}},
        {"70 UCS-2 characters are one message", times(han, 70), true, false, 70, {times(han, 70)}},
        {"71 are 67 and 4", times(han, 71), true, false, 71, {times(han, 67), times(han, 4)}},
        // A cut never splits a character: the part ends before it.
        {"an escape pair stays whole", std::string(152, 'a') + "\xE2\x82\xAC" + std::string(10, 'b'), true, true,
         164, {std::string(152, 'a'), "\x1B\x65" + std::string(10, 'b')}},
        {"a surrogate pair stays whole", times(han, 66) + "\xF0\x9F\x98\x80" + times(han, 5), true, false, 73,
         {times(han, 66), "\xF0\x9F\x98\x80" + times(han, 5)}},
        // SmsTextLimit bytes are taken, and the euro sign would end two
        // bytes beyond.
        {"the byte limit on a character boundary", std::string(SmsTextLimit - 1, 'a') + "\xE2\x82\xAC", false, true,
         static_cast<int>(SmsTextLimit - 1), cutEvery(std::string(SmsTextLimit - 1, 'a'), 153)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmsTextParts out;
        ASSERT_EQ(cutSmsText(c.text, usualLimits, c.gsmCodes, out), 0);
        EXPECT_EQ(out.sevenBit, c.sevenBit);
        EXPECT_EQ(out.length, c.length);
        EXPECT_EQ(out.isLong, c.parts.size() > 1);
        EXPECT_EQ(out.parts, c.parts);
    }
}

TEST(SmsTextParts, TextThatIsNotUtf8CannotBeCoded)
{
    SmsTextParts out;
    EXPECT_EQ(cutSmsText("ab\xFF", usualLimits, true, out), 6);
    EXPECT_TRUE(out.parts.empty());
}

TEST(SmsTextParts, LimitsAreThoseOfTheTextsKind)
{
    std::vector<int> asked;
    const auto limits = [&](int kind) {
        asked.push_back(kind);
        return SmsKindLimits{10, 4};
    };
    SmsTextParts out;
    ASSERT_EQ(cutSmsText(std::string(11, 'a'), limits, true, out), 0);
    EXPECT_EQ(out.parts.size(), 3u);
    ASSERT_EQ(cutSmsText("\xE4\xB8\xAD", limits, true, out), 0);
    EXPECT_EQ(asked, (std::vector<int>{2, 4}));
    // A part number is one byte.
    const auto tiny = [](int) { return SmsKindLimits{1, 1}; };
    EXPECT_EQ(cutSmsText(std::string(255, 'a'), tiny, true, out), 0);
    EXPECT_EQ(out.parts.size(), 255u);
    EXPECT_EQ(cutSmsText(std::string(256, 'a'), tiny, true, out), 6);
}

} // namespace
