#include "device/pdu/GsmAlphabet.h"

#include "device/pdu/Utf.h"

#include <array>

namespace pdu {

namespace {

// TS 23.038 default alphabet. 0x1B is the escape; shown alone it reads as a
// no-break space, which also keeps it from ever being produced by encoding.
constexpr std::array<char16_t, 128> defaultTable = {
    u'@', u'\u00A3', u'$', u'\u00A5', u'\u00E8', u'\u00E9', u'\u00F9', u'\u00EC',
    u'\u00F2', u'\u00C7', u'\n', u'\u00D8', u'\u00F8', u'\r', u'\u00C5', u'\u00E5',
    u'\u0394', u'_', u'\u03A6', u'\u0393', u'\u039B', u'\u03A9', u'\u03A0', u'\u03A8',
    u'\u03A3', u'\u0398', u'\u039E', u'\u00A0', u'\u00C6', u'\u00E6', u'\u00DF', u'\u00C9',
    u' ', u'!', u'"', u'#', u'\u00A4', u'%', u'&', u'\'',
    u'(', u')', u'*', u'+', u',', u'-', u'.', u'/',
    u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7',
    u'8', u'9', u':', u';', u'<', u'=', u'>', u'?',
    u'\u00A1', u'A', u'B', u'C', u'D', u'E', u'F', u'G',
    u'H', u'I', u'J', u'K', u'L', u'M', u'N', u'O',
    u'P', u'Q', u'R', u'S', u'T', u'U', u'V', u'W',
    u'X', u'Y', u'Z', u'\u00C4', u'\u00D6', u'\u00D1', u'\u00DC', u'\u00A7',
    u'\u00BF', u'a', u'b', u'c', u'd', u'e', u'f', u'g',
    u'h', u'i', u'j', u'k', u'l', u'm', u'n', u'o',
    u'p', u'q', u'r', u's', u't', u'u', u'v', u'w',
    u'x', u'y', u'z', u'\u00E4', u'\u00F6', u'\u00F1', u'\u00FC', u'\u00E0',
};

struct ExtensionEntry {
    std::uint8_t code;
    char16_t character;
};

constexpr std::array<ExtensionEntry, 10> extensionTable = {{
    {0x0A, u'\f'}, {0x14, u'^'}, {0x28, u'{'}, {0x29, u'}'}, {0x2F, u'\\'},
    {0x3C, u'['}, {0x3D, u'~'}, {0x3E, u']'}, {0x40, u'|'}, {0x65, u'\u20AC'},
}};

// Reverse lookup for U+0000..U+00FF: 0xFF means no code, bit 7 marks an
// extension character.
constexpr std::uint8_t NoCode = 0xFF;
constexpr std::uint8_t ExtensionFlag = 0x80;

constexpr std::array<std::uint8_t, 256> makeLatinTable()
{
    std::array<std::uint8_t, 256> table{};
    for (auto& entry : table)
        entry = NoCode;
    for (std::uint8_t code = 0; code < 128; ++code) {
        if (code != GsmEscape && defaultTable[code] < 256)
            table[defaultTable[code]] = code;
    }
    for (const auto& entry : extensionTable) {
        if (entry.character < 256)
            table[entry.character] = static_cast<std::uint8_t>(entry.code | ExtensionFlag);
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> latinTable = makeLatinTable();

}  // namespace

char16_t gsmToUnicode(std::uint8_t code)
{
    return defaultTable[code & 0x7F];
}

char16_t gsmExtensionToUnicode(std::uint8_t code)
{
    for (const auto& entry : extensionTable) {
        if (entry.code == code)
            return entry.character;
    }
    // 0x1B 0x1B points at a further table that does not exist yet; TS 23.038
    // has it shown as a space.
    if ((code & 0x7F) == GsmEscape)
        return u' ';
    return gsmToUnicode(code);
}

std::optional<GsmCode> unicodeToGsm(char16_t c)
{
    if (c < 256) {
        const std::uint8_t entry = latinTable[c];
        if (entry == NoCode)
            return std::nullopt;
        return GsmCode{static_cast<std::uint8_t>(entry & 0x7F), (entry & ExtensionFlag) != 0};
    }
    if (c == u'\u20AC')
        return GsmCode{0x65, true};
    if (c >= 0x0393 && c <= 0x03A9) {
        for (std::uint8_t code = 0x10; code <= 0x1A; ++code) {
            if (defaultTable[code] == c)
                return GsmCode{code, false};
        }
    }
    return std::nullopt;
}

std::u16string gsmToUtf16(std::span<const std::uint8_t> codes)
{
    std::u16string text;
    text.reserve(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if ((codes[i] & 0x7F) == GsmEscape) {
            if (i + 1 < codes.size())
                text.push_back(gsmExtensionToUnicode(codes[++i] & 0x7F));
        } else {
            text.push_back(gsmToUnicode(codes[i]));
        }
    }
    return text;
}

std::string gsmToUtf8(std::span<const std::uint8_t> codes)
{
    std::string text;
    text.reserve(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const std::uint8_t code = codes[i] & 0x7F;
        if (code == GsmEscape) {
            if (i + 1 < codes.size())
                appendUtf8(text, gsmExtensionToUnicode(codes[++i] & 0x7F));
        } else if (code >= 0x20 && code < 0x7F && defaultTable[code] == code) {
            text.push_back(static_cast<char>(code));  // the common ASCII case
        } else {
            appendUtf8(text, defaultTable[code]);
        }
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> utf8ToGsm(std::string_view utf8)
{
    std::vector<std::uint8_t> codes;
    codes.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const char32_t c = nextCodePoint(utf8, pos);
        if (c == InvalidCodePoint || c > 0xFFFF)
            return std::nullopt;
        const auto code = unicodeToGsm(static_cast<char16_t>(c));
        if (!code)
            return std::nullopt;
        if (code->extension)
            codes.push_back(GsmEscape);
        codes.push_back(code->code);
    }
    return codes;
}

std::u16string utf8ToUtf16(std::string_view utf8)
{
    std::u16string text;
    text.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t c = nextCodePoint(utf8, pos);
        if (c == InvalidCodePoint)
            c = ReplacementCharacter;
        appendUtf16(text, c);
    }
    return text;
}

std::string utf16ToUtf8(std::u16string_view utf16)
{
    std::string text;
    text.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i)
        appendUtf8(text, nextUtf16CodePoint(utf16[i], i + 1 < utf16.size() ? utf16[i + 1] : 0, i));
    return text;
}

std::string ucs2ToUtf8(std::span<const std::uint8_t> octets)
{
    const std::size_t units = octets.size() / 2;
    std::string text;
    text.reserve(units * 2);
    auto unitAt = [&](std::size_t i) {
        return static_cast<char16_t>(octets[2 * i] << 8 | octets[2 * i + 1]);
    };
    for (std::size_t i = 0; i < units; ++i)
        appendUtf8(text, nextUtf16CodePoint(unitAt(i), i + 1 < units ? unitAt(i + 1) : 0, i));
    return text;
}

std::vector<std::uint8_t> utf8ToUcs2(std::string_view utf8)
{
    const std::u16string units = utf8ToUtf16(utf8);
    std::vector<std::uint8_t> octets;
    octets.reserve(units.size() * 2);
    for (const char16_t unit : units) {
        octets.push_back(static_cast<std::uint8_t>(unit >> 8));
        octets.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    }
    return octets;
}

}  // namespace pdu
