/*
 * Converts message text between UTF-8, UTF-16 and unpacked GSM codes using an application table.
 * The table covers U+0000..U+00FF and is built once from the device library's wire alphabet, with
 * local changes; higher units fall back to the wire alphabet. codeOf is the single lookup behind
 * alphabetTest, toGsmCodes and measureText, so all three agree on which units have a code and
 * which need the escape. UTF-8 input is checked by a round trip before use.
 */
#include "sms/GsmText.h"

#include "device/pdu/GsmAlphabet.h"

#include <array>
#include <optional>

namespace GsmText {

namespace {

constexpr unsigned char Escape = 0x1B;
constexpr unsigned char Blank = 0x20;
constexpr std::uint16_t NoCode = 0xFFFF;
constexpr std::uint16_t ExtensionFlag = 0x100;

// U+0000..U+00FF to a GSM code, ExtensionFlag marking the extension table.
// Starts from the wire alphabet, then applies the application's changes.
std::array<std::uint16_t, 256> makeLatinTable()
{
    // Each entry holds a 7-bit code, with 0x100 added for the extension table, or NoCode.
    std::array<std::uint16_t, 256> table{};
    for (unsigned c = 0; c < 256; ++c) {
        const auto code = pdu::unicodeToGsm(static_cast<char16_t>(c));
        table[c] = !code ? NoCode : static_cast<std::uint16_t>(code->code | (code->extension ? ExtensionFlag : 0));
    }
    struct Fold {
        const char16_t* letters;
        char16_t base;
    };
    const Fold folds[] = {
        {u"\u00C0\u00C1\u00C2\u00C3", u'A'}, {u"\u00C8\u00CA\u00CB", u'E'},
        {u"\u00CC\u00CD\u00CE\u00CF", u'I'}, {u"\u00D2\u00D3\u00D4\u00D5", u'O'},
        {u"\u00D9\u00DA\u00DB", u'U'},       {u"\u00DD", u'Y'},
        {u"\u00E1\u00E2\u00E3", u'a'},       {u"\u00E7", u'\u00C7'},
        {u"\u00EA\u00EB", u'e'},             {u"\u00ED\u00EE\u00EF", u'i'},
        {u"\u00F3\u00F4\u00F5", u'o'},       {u"\u00FA\u00FB", u'u'},
        {u"\u00FD\u00FF", u'y'},
    };
    // Folds run after the wire lookup and overwrite it, so a folded letter always takes its base
    // letter's entry: U+00C0 gets the entry of 'A' even if the wire alphabet gives it a code of
    // its own.
    for (const Fold& fold : folds) {
        for (const char16_t* letter = fold.letters; *letter; ++letter)
            table[*letter] = table[fold.base];
    }
    // These are set after the folds, so they win over any code the wire alphabet gives these two
    // letters.
    table[0x00C4] = NoCode;  // Ä
    table[0x00D1] = NoCode;  // Ñ
    return table;
}

const std::array<std::uint16_t, 256>& latinTable()
{
    // The function-local static is built on first use and only once, even across threads.
    static const std::array<std::uint16_t, 256> table = makeLatinTable();
    return table;
}

struct Code {
    unsigned char code;
    bool extension;
};

std::optional<Code> codeOf(char16_t unit)
{
    if (unit < 256) {
        const std::uint16_t entry = latinTable()[unit];
        if (entry == NoCode)
            return std::nullopt;
        // The low seven bits are the code and the flag bit marks the extension table.
        return Code{static_cast<unsigned char>(entry & 0x7F), (entry & ExtensionFlag) != 0};
    }
    // The euro sign and the Greek capitals of the GSM table.
    if (const auto code = pdu::unicodeToGsm(unit))
        return Code{code->code, code->extension};
    return std::nullopt;
}

bool toUtf16(const char* utf8Text, std::u16string& out)
{
    // A null pointer counts as no text.
    if (!utf8Text)
        return false;
    out = pdu::utf8ToUtf16(utf8Text);
    // Bytes that are not UTF-8 come back from the round trip as U+FFFD.
    return pdu::utf16ToUtf8(out) == utf8Text;
}

}  // namespace

int alphabetTest(std::u16string_view text)
{
    // The first unit without a code decides the result. An empty text has none, so it passes as
    // 7-bit.
    for (const char16_t unit : text) {
        if (!codeOf(unit))
            return Ucs2Text;
    }
    return SevenBitText;
}

int alphabetTest(const char* utf8Text)
{
    std::u16string text;
    if (!toUtf16(utf8Text, text))
        return NoText;
    return alphabetTest(text);
}

int toGsmCodes(std::u16string_view text, unsigned char* out, std::size_t outSize)
{
    // The worst case is two bytes per unit (escape and code), so this bound rules out any overrun:
    // 5 units need 10 bytes, and an outSize of 9 gives 9 / 2 = 4 < 5, so -1. The output is not
    // terminated; the return value is its length.
    if (!out || outSize / 2 < text.size())
        return -1;
    std::size_t written = 0;
    for (const char16_t unit : text) {
        const auto code = codeOf(unit);
        if (!code) {
            out[written++] = Blank;
            continue;
        }
        if (code->extension)
            out[written++] = Escape;
        out[written++] = code->code;
    }
    return static_cast<int>(written);
}

std::u16string FromGsmCodes(const unsigned char* codes, std::size_t count)
{
    std::u16string text;
    // Each output unit uses at least one input byte, so count is an upper bound.
    text.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char code = codes[i];
        if (code >= 0x80) {
            text.push_back(u' ');
        } else if (code == Escape) {
            // An escape with nothing after it stands for nothing.
            if (i + 1 < count)
                text.push_back(codes[i + 1] >= 0x80 ? u' ' : pdu::gsmExtensionToUnicode(codes[i + 1]));
            // This skips the extension code. An escape in the last byte moves i past count, which
            // ends the loop.
            ++i;
        } else {
            text.push_back(pdu::gsmToUnicode(code));
        }
    }
    return text;
}

std::string fromGsmCodesUtf8(const unsigned char* codes, std::size_t count)
{
    return pdu::utf16ToUtf8(FromGsmCodes(codes, count));
}

int measureText(const char* utf8Text, int kind)
{
    std::u16string text;
    if (!toUtf16(utf8Text, text))
        return -1;
    if (kind == Ucs2Text)
        return static_cast<int>(text.size());
    if (kind != SevenBitText)
        return -1;
    int septets = 0;
    for (const char16_t unit : text) {
        const auto code = codeOf(unit);
        // This counts the same way toGsmCodes writes bytes: a unit without a code counts 1, as it
        // goes out as one blank. Three plain letters and one extension character give 5.
        septets += code && code->extension ? 2 : 1;
    }
    return septets;
}

int partsNeeded(int length, int singleLimit, int partLimit)
{
    // A length of 0 gives 1. A partLimit of zero or less also gives 1, which avoids dividing by
    // zero.
    if (length <= singleLimit || partLimit <= 0)
        return 1;
    // Rounds up: length 200 with parts of 153 gives (200 + 152) / 153 = 2.
    return (length + partLimit - 1) / partLimit;
}

}  // namespace GsmText
