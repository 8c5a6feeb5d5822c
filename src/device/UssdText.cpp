#include "device/UssdText.h"

#include "device/pdu/GsmAlphabet.h"
#include "device/pdu/Hex.h"
#include "device/pdu/Septets.h"

#include <algorithm>
#include <cctype>

namespace ussd {

namespace {

bool isHexText(std::string_view s)
{
    return !s.empty() && s.size() % 2 == 0
           && std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// Control characters other than CR and LF are left out; broken UTF-8
// becomes U+FFFD.
std::string cleanText(std::string_view text)
{
    std::string out = pdu::utf16ToUtf8(pdu::utf8ToUtf16(text));
    std::erase_if(out, [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\r' && c != '\n') || u == 0x7f;
    });
    return out;
}

// The packed septets of hex, when they read as text.
std::optional<std::string> unpackedText(std::string_view hex)
{
    const auto octets = pdu::fromHex(hex);
    if (!octets)
        return std::nullopt;
    std::size_t count = octets->size() * 8 / 7;
    auto codes = pdu::unpackSeptets(*octets, count);
    if (!codes)
        return std::nullopt;
    // Seven spare bits at the end hold a CR (TS 23.038 6.1.2.3.1) or zero.
    if (count % 8 == 0 && !codes->empty() && (codes->back() == 0x0D || codes->back() == 0x00))
        codes->pop_back();
    // Text has no control codes but CR, LF and the escape.
    const bool readable = std::all_of(codes->begin(), codes->end(), [](std::uint8_t c) {
        return c >= 0x20 || c == 0x0A || c == 0x0D || c == pdu::GsmEscape;
    });
    if (!readable)
        return std::nullopt;
    return pdu::gsmToUtf8(*codes);
}

}  // namespace

Alphabet alphabetOf(int dcs)
{
    if (dcs < 0 || dcs > 255)
        return Alphabet::Gsm7;
    const int group = dcs >> 4;
    if (dcs == 0x11)
        return Alphabet::Ucs2;  // UCS-2, preceded by the language
    if (group >= 0x4 && group <= 0x7) {
        if (dcs & 0x20)
            return Alphabet::Data8;  // compressed: not text we can read
        const int alphabet = (dcs >> 2) & 0x3;
        return alphabet == 1 ? Alphabet::Data8 : alphabet == 2 ? Alphabet::Ucs2 : Alphabet::Gsm7;
    }
    if (group == 0x9) {
        const int alphabet = (dcs >> 2) & 0x3;
        return alphabet == 1 ? Alphabet::Data8 : alphabet == 2 ? Alphabet::Ucs2 : Alphabet::Gsm7;
    }
    if (group == 0xF)
        return (dcs & 0x04) ? Alphabet::Data8 : Alphabet::Gsm7;
    // 0x0-0x3 the default alphabet with its languages; reserved groups are
    // read as the default alphabet too (TS 23.038 5).
    return group == 0xE ? Alphabet::Data8 : Alphabet::Gsm7;
}

std::string answerData(std::string_view str, int dcs)
{
    switch (alphabetOf(dcs)) {
    case Alphabet::Ucs2: {
        if (!isHexText(str))
            return cleanText(str);
        std::string hex(str);
        std::transform(hex.begin(), hex.end(), hex.begin(), [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
        return hex;
    }
    case Alphabet::Gsm7:
        if (isHexText(str)) {
            if (auto text = unpackedText(str))
                return cleanText(*text);
        }
        return cleanText(str);
    case Alphabet::Data8: return cleanText(str);
    }
    return cleanText(str);
}

bool isRequestText(std::string_view text)
{
    return !text.empty() && text.size() <= 133
           && std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7e && c != '"'; });
}

}  // namespace ussd
