/*
 * Tests GsmText, which turns text into GSM default-alphabet codes and back. alphabetTest
 * classifies UTF-8 or UTF-16 text as SevenBitText, Ucs2Text, or NoText for broken UTF-8.
 * toGsmCodes writes one code per character and two for extension characters; it falls back to a
 * base letter or a blank, and it refuses buffers smaller than two bytes per code unit.
 * fromGsmCodesUtf8 and FromGsmCodes decode codes back to text. measureText and partsNeeded size a
 * message.
 */
#include "sms/GsmText.h"

#include "device/pdu/GsmAlphabet.h"

#include <gtest/gtest.h>

#include <vector>

using namespace GsmText;

namespace {

struct TestCase {
    const char* text;
    int expected;
};

const TestCase alphabetCases[] = {
    {"abc", SevenBitText},
    {"a{b", SevenBitText},
    {"\u4F60", Ucs2Text},
    {"Hello \u4F60", Ucs2Text},
    {"\u00E1", SevenBitText},  // goes out as a
    {"\u00C4", Ucs2Text},
    {"\u00D1", Ucs2Text},
    {"\u00E4\u00F1", SevenBitText},
    {"\f[\\]^{|}~\u20AC", SevenBitText},
    {"\u0393\u0394\u0398\u039B\u039E\u03A0\u03A3\u03A6\u03A8\u03A9", SevenBitText},
    {"\u0392", Ucs2Text},  // a Greek capital the GSM table lacks
    {"\u03B1", Ucs2Text},
    {"`", Ucs2Text},
    {"\t", Ucs2Text},
    {"line\r\nbreak", SevenBitText},
    {"", SevenBitText},
    {"\xFF", NoText},
    {"ok\xC3", NoText},
};

TEST(GsmText, AlphabetTest)
{
    for (const auto& c : alphabetCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(alphabetTest(c.text), c.expected);
    }
    // The cast picks the UTF-8 overload, and a null text is NoText rather than an error.
    EXPECT_EQ(alphabetTest(static_cast<const char*>(nullptr)), NoText);
}

// The code units up to U+00FF that have no code, as the coding rules list
// them; every other one passes.
bool listedWithoutCode(unsigned c)
{
    return c <= 0x09 || c == 0x0B || (c >= 0x0E && c <= 0x1F) || c == 0x60 || (c >= 0x7F && c <= 0xA0) ||
           c == 0xA2 || c == 0xA6 || (c >= 0xA8 && c <= 0xBE) || c == 0xC4 || c == 0xD0 || c == 0xD1 ||
           c == 0xD7 || c == 0xDE || c == 0xF0 || c == 0xF7 || c == 0xFE;
}

TEST(GsmText, EveryLatin1UnitAgainstTheList)
{
    // For each of the 256 units, a listed unit must be Ucs2Text and convert to a single blank code
    // 0x20. An unlisted unit must be SevenBitText; its code is checked by the other cases.
    for (unsigned c = 0; c < 0x100; ++c) {
        const std::u16string unit(1, static_cast<char16_t>(c));
        EXPECT_EQ(alphabetTest(unit), listedWithoutCode(c) ? Ucs2Text : SevenBitText) << std::hex << c;
        // Two bytes per unit is exactly what the buffer rule demands for a one-unit text.
        unsigned char out[2] = {};
        const int n = toGsmCodes(unit, out, sizeof out);
        if (listedWithoutCode(c)) {
            EXPECT_EQ(n, 1) << std::hex << c;
            EXPECT_EQ(out[0], 0x20) << std::hex << c;
        }
    }
}

struct ConversionCase {
    const char16_t* text;
    std::vector<unsigned char> codes;
};

const ConversionCase conversionCases[] = {
    {u"abc", {0x61, 0x62, 0x63}},
    {u"$@_\u00A3\u00A5\u00A7\u00BF\u00A1\u00A4", {0x02, 0x00, 0x11, 0x01, 0x03, 0x5F, 0x60, 0x40, 0x24}},
    // Extension characters in the order the rules give them.
    {u"\f[\\]^{|}~\u20AC",
     {0x1B, 0x0A, 0x1B, 0x3C, 0x1B, 0x2F, 0x1B, 0x3E, 0x1B, 0x14, 0x1B, 0x28, 0x1B, 0x40, 0x1B, 0x29, 0x1B, 0x3D,
      0x1B, 0x65}},
    {u"\u0393\u0394\u0398\u039B\u039E\u03A0\u03A3\u03A6\u03A8\u03A9",
     {0x13, 0x10, 0x19, 0x14, 0x1A, 0x16, 0x18, 0x12, 0x17, 0x15}},
    // Accented letters without a code fall back to their base letter.
    {u"\u00C0\u00C1\u00C2\u00C3\u00C8\u00CA\u00CB\u00CC\u00CD\u00CE\u00CF",
     {'A', 'A', 'A', 'A', 'E', 'E', 'E', 'I', 'I', 'I', 'I'}},
    {u"\u00D2\u00D3\u00D4\u00D5\u00D9\u00DA\u00DB\u00DD", {'O', 'O', 'O', 'O', 'U', 'U', 'U', 'Y'}},
    {u"\u00E1\u00E2\u00E3\u00E7\u00EA\u00EB\u00ED\u00EE\u00EF",
     {'a', 'a', 'a', 0x09, 'e', 'e', 'i', 'i', 'i'}},
    {u"\u00F3\u00F4\u00F5\u00FA\u00FB\u00FD\u00FF", {'o', 'o', 'o', 'u', 'u', 'y', 'y'}},
    // Letters the GSM table has keep their own codes.
    {u"\u00E4\u00F6\u00FC\u00DF\u00C5\u00E5\u00C6\u00E6\u00D8\u00F8\u00C9\u00E9\u00E8\u00F9\u00EC\u00F2\u00E0\u00F1",
     {0x7B, 0x7C, 0x7E, 0x1E, 0x0E, 0x0F, 0x1C, 0x1D, 0x0B, 0x0C, 0x1F, 0x05, 0x04, 0x06, 0x07, 0x08, 0x7F, 0x7D}},
    // Without a code: a blank.
    {u"\u00C4\u00D1\u4F60`\u0392", {0x20, 0x20, 0x20, 0x20, 0x20}},
    {u"", {}},
};

TEST(GsmText, SeptetConversion)
{
    for (const auto& c : conversionCases) {
        const std::u16string text(c.text);
        SCOPED_TRACE(pdu::utf16ToUtf8(text));
        // Two bytes per unit plus one guard byte, all pre-filled with 0xEE. For example, "abc"
        // gets 7 bytes and writes 3, so out[3] must still be 0xEE.
        std::vector<unsigned char> out(text.size() * 2 + 1, 0xEE);
        const int n = toGsmCodes(text, out.data(), out.size());
        ASSERT_EQ(n, static_cast<int>(c.codes.size()));
        EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + n), c.codes);
        EXPECT_EQ(out[static_cast<std::size_t>(n)], 0xEE);  // nothing written beyond
    }
}

TEST(GsmText, BufferRule)
{
    unsigned char out[8];
    // Two bytes per code unit, whatever the text needs.
    EXPECT_EQ(toGsmCodes(u"abcd", out, 7), -1);
    EXPECT_EQ(toGsmCodes(u"abcd", out, 8), 4);
    EXPECT_EQ(toGsmCodes(u"{", out, 1), -1);
    EXPECT_EQ(toGsmCodes(u"{", out, 2), 2);
    // A null buffer is refused. An empty text needs no room, so even a zero-size buffer gives 0.
    EXPECT_EQ(toGsmCodes(u"ab", nullptr, 8), -1);
    EXPECT_EQ(toGsmCodes(u"", out, 0), 0);
}

struct ReverseCase {
    std::vector<unsigned char> codes;
    const char* utf8;
};

// Codes 0x80 and 0xFF become blanks, and a lone 0x1B at the end is dropped.
const ReverseCase reverseCases[] = {
    {{0x00, 0x01, 0x02, 0x11, 0x5B, 0x5D, 0x7F}, "@\u00A3$_\u00C4\u00D1\u00E0"},
    {{0x1B, 0x65, 0x1B, 0x3C, 0x1B, 0x0A}, "\u20AC[\f"},
    {{0x41, 0x80, 0xFF, 0x42}, "A  B"},
    {{0x41, 0x1B}, "A"},
    {{0x13, 0x10}, "\u0393\u0394"},
};

TEST(GsmText, ReverseConversion)
{
    for (const auto& c : reverseCases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(fromGsmCodesUtf8(c.codes.data(), c.codes.size()), c.utf8);
    }
    // Text made of GSM characters comes back unchanged.
    const std::u16string text = u"Price: 5\u20AC {approx} [\u00C5ngstr\u00F6m] \u00BFQu\u00E9? ~^|\\";
    // The buffer follows the two-bytes-per-unit rule, so the round trip through FromGsmCodes must
    // give back the same UTF-16 text.
    std::vector<unsigned char> codes(text.size() * 2);
    const int n = toGsmCodes(text, codes.data(), codes.size());
    ASSERT_GT(n, 0);
    EXPECT_EQ(FromGsmCodes(codes.data(), static_cast<std::size_t>(n)), text);
}

struct MeasureCase {
    const char* text;
    int kind;
    int length;
};

// Lengths are counted in the units of the given kind. "a{b" is 4 seven-bit codes but 3 UCS-2
// units, and one emoji is a surrogate pair, so it counts as 2. The unknown kind 2 and broken UTF-8
// both give -1.
const MeasureCase measureCases[] = {
    {"abc", SevenBitText, 3},
    {"a{b", SevenBitText, 4},
    {"\u20AC", SevenBitText, 2},
    {"\u00E1", SevenBitText, 1},
    {"", SevenBitText, 0},
    {"\u4F60\u597D", Ucs2Text, 2},
    {"\U0001F600", Ucs2Text, 2},  // a surrogate pair is two units
    {"a{b", Ucs2Text, 3},
    {"abc", 2, -1},
    {"\xFF", SevenBitText, -1},
};

TEST(GsmText, MeasuringATextAndItsParts)
{
    for (const auto& c : measureCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(measureText(c.text, c.kind), c.length);
    }
    EXPECT_EQ(measureText(nullptr, SevenBitText), -1);

    // One part holds up to the first limit; above it, the parts are the length divided by the
    // second limit, rounded up. For example, 306 / 153 gives 2, and 307 gives 3. An empty text
    // still needs one part.
    EXPECT_EQ(partsNeeded(160, 160, 153), 1);
    EXPECT_EQ(partsNeeded(161, 160, 153), 2);
    EXPECT_EQ(partsNeeded(306, 160, 153), 2);
    EXPECT_EQ(partsNeeded(307, 160, 153), 3);
    EXPECT_EQ(partsNeeded(70, 70, 67), 1);
    EXPECT_EQ(partsNeeded(71, 70, 67), 2);
    EXPECT_EQ(partsNeeded(0, 160, 153), 1);
}

}  // namespace
